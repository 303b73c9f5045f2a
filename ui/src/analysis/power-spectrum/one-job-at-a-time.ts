// Runs asynchronous jobs one at a time in the order asked, skipping any job that is no longer
// wanted when its turn comes: a burst of requests costs the running job and the newest one, not
// every one in between. A job that has started is never stopped; what is wanted is the caller's.

export class OneJobAtATime {
  private last: Promise<unknown> = Promise.resolve();

  /** The job's result, or null when it was not wanted at its turn (it then never ran). */
  run<T>(wanted: () => boolean, job: () => Promise<T>): Promise<T | null> {
    const turn = this.last.then(() => (wanted() ? job() : null));
    // A failed job hands the turn on like a finished one; its caller gets the failure.
    this.last = turn.catch(() => undefined);
    return turn;
  }
}

// Runs asynchronous jobs one at a time in the order asked, skipping any job that is no longer
// wanted when its turn comes: a burst of requests costs the running job and the newest one, not
// every one in between. A job that has started is never stopped; what is wanted is the caller's.

export class OneJobAtATime {
  private last: Promise<unknown> = Promise.resolve();
  /** Jobs asked whose turn has not yet been handed on. */
  private waiting = 0;

  /**
   * The job's result, or null when it was not wanted at its turn (it then never ran). With
   * nothing running or waiting, the job starts before this returns: a later turn would let the
   * page's other queued work run first.
   */
  run<T>(wanted: () => boolean, job: () => Promise<T>): Promise<T | null> {
    const start = () => (wanted() ? job() : null);
    const turn: Promise<T | null> =
      this.waiting === 0 ? new Promise((resolve) => resolve(start())) : this.last.then(start);
    this.waiting += 1;
    // A failed job hands the turn on like a finished one; its caller gets the failure.
    this.last = turn
      .catch(() => undefined)
      .finally(() => {
        this.waiting -= 1;
      });
    return turn;
  }
}

// Command calls to the native core. A failed command rejects with a CommandError whose message
// is the core's exact text; "dialog-cancelled" is recognised by isDialogCancelled.
import { shellBridge } from "./shell-bridge";

export class CommandError extends Error {
  readonly command: string;

  constructor(command: string, text: string) {
    super(text);
    this.name = "CommandError";
    this.command = command;
  }
}

export const DIALOG_CANCELLED = "dialog-cancelled";

export function isDialogCancelled(error: unknown): boolean {
  return error instanceof CommandError && error.message === DIALOG_CANCELLED;
}

export type CommandArguments = Record<string, unknown>;

async function call(command: string, args: CommandArguments): Promise<unknown> {
  try {
    return await shellBridge().invoke(command, args);
  } catch (error) {
    const text = error instanceof Error ? error.message : String(error);
    throw new CommandError(command, text);
  }
}

// A command whose result is JSON. Typed arrays and ArrayBuffers among the arguments travel as
// raw bytes when they are the first binary argument, as arrays of integers otherwise.
export async function invokeCommand<T>(command: string, args: CommandArguments = {}): Promise<T> {
  return (await call(command, args)) as T;
}

// A command whose result is raw bytes.
export async function invokeBinary(
  command: string,
  args: CommandArguments = {},
): Promise<ArrayBuffer> {
  const result = await call(command, args);
  if (!(result instanceof ArrayBuffer)) {
    throw new CommandError(command, "The command did not answer with bytes.");
  }
  return result;
}

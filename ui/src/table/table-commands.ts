// The table's two core commands: choosing and reading a CSV file, and saving one in an encoding.
import { invokeCommand, isDialogCancelled } from "../platform/invoke";
import type { SaveRequest, TableCommands, TextFile } from "./table-controller";

export function coreTableCommands(): TableCommands {
  return {
    selectCsvFile: () => invokeCommand<TextFile | null>("select_csv_file"),
    // The text's UTF-8 bytes travel beside the arguments, not escaped into their JSON.
    saveCsvFile: (request: SaveRequest) => invokeCommand<string>("save_csv_file", { ...request }),
    isDialogCancelled,
  };
}

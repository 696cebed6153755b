import { validateRowType, validateUniqueRowFieldName } from "./columnChecks";
import { ALLOWED_EXTENSIONS, validateFile, type CheckedFile } from "./fileCheck";

/** A table of the designer's canvas, as far as the name check reads it. */
export interface NamedTable {
  id: string;
  data: { headerTable: string };
}

/**
 * The checks run before anything leaves the machine: the upload's file check, and the
 * designer's table-name and column checks. Stateless.
 */
export class ValidatorService {
  /** A copy, so a caller cannot change what the check accepts. */
  get allowedExtensions(): string[] {
    return [...ALLOWED_EXTENSIONS];
  }

  validateFile(file: CheckedFile, maxFileBytes: number): string | null {
    return validateFile(file, maxFileBytes);
  }

  /** Another table (not `currentId`) already carries this name, ignoring case. */
  validateUniqueHeaderTable(
    name: string,
    tables: readonly NamedTable[],
    currentId: string,
  ): string | null {
    const wanted = name.toLowerCase();
    const taken = tables.some(
      (table) => table.id !== currentId && table.data.headerTable.toLowerCase() === wanted,
    );
    return taken ? "Ya existe una tabla con ese nombre" : null;
  }

  /** A row of the table already has this (trimmed) name, ignoring case. */
  validateUniqueRowFieldName(name: string, rows: readonly { fieldName: string }[]): string | null {
    return validateUniqueRowFieldName(name, rows);
  }

  /** The type is not one the designer offers. */
  validateRowType(type: string): string | null {
    return validateRowType(type);
  }
}

// The shapes shared by the schema checks and the formula language. Field names of the wire
// form are the backend's own (snake case for relation ends), so a definition can be sent and
// received without any renaming.

/** One column of a table in the wire form; `formula` only when it is not blank. */
export interface SchemaColumn {
  name: string;
  type: string;
  formula?: string;
}

export interface SchemaTable {
  name: string;
  columns: SchemaColumn[];
}

/** `from_table.from_column` refers to `to_table.to_column` (usually the target's key). */
export interface SchemaRelation {
  from_table: string;
  from_column: string;
  to_table: string;
  to_column: string;
}

/** A schema as exchanged with the backend: key order matters to the definition fingerprint. */
export interface SchemaDefinition {
  tables: SchemaTable[];
  relations: SchemaRelation[];
}

/**
 * A definition as it may arrive from outside (an assistant proposal, a cloud copy): any part
 * may be missing or of the wrong shape. The checks read it defensively and never throw; a
 * well-formed `SchemaDefinition` is one of these.
 */
export interface UncheckedDefinition {
  tables?: unknown;
  relations?: unknown;
}

/** A column of a table box on the designer's canvas. A row without formula has no key. */
export interface ColumnRow {
  fieldName: string;
  type: string;
  formula?: string;
}

/** A problem found by the structural check: where (a dotted path) and the text shown. */
export interface SchemaIssue {
  field: string;
  message: string;
}

export interface SchemaValidationResult {
  isValid: boolean;
  errors: SchemaIssue[];
}

/** One entry of the backend's catalogue of functions allowed in a formula. */
export interface FormulaFunction {
  name: string;
  aliases: string[];
  category: string;
  returns: string;
  minArgs: number;
  /** -1 when there is no upper bound. */
  maxArgs: number;
  description: string;
}

/** A column as the formula checker sees it. */
export interface FormulaColumn {
  name: string;
  type: string;
}

/**
 * The type of a formula expression: "number", "text", "bool", "any", or a catalogue
 * function's result word (such as "date"), which takes part in no type test.
 */
export type FormulaType = string;

export type FormulaCheckResult =
  | {
      isValid: true;
      normalized: string;
      refs: string[];
      /** Undefined when an IF or IFERROR lacks the argument its type comes from. */
      returns: FormulaType | undefined;
      unverified: boolean;
    }
  | { isValid: false; error: string; refs: []; unverified: boolean };

/** A formula problem of a whole schema, placed on a table and a column. */
export interface FormulaIssue {
  table: string;
  column: string;
  message: string;
}

// ---- The canvas and the local database ----

export interface CanvasPosition {
  x: number;
  y: number;
}

/**
 * A table box on the designer's canvas, stored whole in the local record and sent inside the
 * layout. The graph editor may add transient fields of its own (measured size, selection);
 * they are stored but left out of the fingerprints and of the layout sent to the backend.
 */
export interface TableNode {
  id: string;
  type: "customForm";
  position: CanvasPosition;
  width: number;
  height: number;
  style: { width?: number; height?: number; [key: string]: unknown };
  data: { headerTable: string; rows: ColumnRow[] };
  [transient: string]: unknown;
}

export interface EdgeStyle {
  stroke: string;
  strokeWidth: number;
  /** "8 4" dashed, "2 4" dotted, absent for a solid line. */
  strokeDasharray?: string;
}

/** A relation arrow from `source` to `target`; `data` only on edges built from a definition. */
export interface RelationEdge {
  id: string;
  source: string;
  target: string;
  type: "smoothstep";
  style: EdgeStyle;
  markerEnd: { type: "arrowclosed"; color: string };
  data?: { fromColumn?: string; toColumn?: string };
  [transient: string]: unknown;
}

/** One entry of the assistant conversation: a user message, an explanation, or both. */
export interface AiReply {
  userReply?: string;
  systemReply?: string;
  timestamp: number;
}

/** The only cloud status the client interprets: the data model exists, the schema is frozen. */
export const GENERATED_STATUS = "generated";

/** One row of the local "nodeSchemas" table. */
export interface NodeSchema {
  /** Absent until the first save. */
  id?: number;
  name: string;
  nodes: TableNode[];
  edges: RelationEdge[];
  cloudId?: string;
  /** "draft" when made here, then the backend's last status word. */
  cloudStatus?: string;
  syncedDefinition?: string;
  syncedLayout?: string;
  aiReplies: AiReply[];
}

export type TemplateRecordStatus = "processing" | "downloaded" | "failed";

/** One row of the local "excelTemplates" table: a template request and its outcome. */
export interface ExcelTemplateRecord {
  id?: number;
  templateId: string;
  schemaId: number;
  cloudSchemaId: string;
  schemaName: string;
  fileName: string;
  directory: string;
  definition: string;
  definitionHash: string;
  status: TemplateRecordStatus;
  message?: string;
  filePath?: string;
  fileUrl?: string;
  fileKey?: string;
  createdAt: number;
  updatedAt: number;
  downloadedAt?: number;
}

// ---- Wire forms of the backend's loader endpoints ----

/** The canvas as sent to the backend: exactly these keys of each node and edge. */
export interface SchemaLayout {
  nodes: Pick<TableNode, "id" | "type" | "position" | "width" | "height" | "style" | "data">[];
  edges: Pick<RelationEdge, "id" | "source" | "target" | "type" | "style" | "markerEnd" | "data">[];
}

/** A schema as the backend lists it; the layout may be missing or malformed. */
export interface CloudSchema {
  id: string;
  name: string;
  status: string;
  definition: SchemaDefinition;
  layout?: unknown;
}

/** What the backend reports for a template job. */
export interface TemplateStatus {
  id: string;
  /** A job status word: "PENDING", "PROCESSING", "COMPLETED", "FAILED", "RETRYING"... */
  status: string;
  message?: string;
  downloadUrl?: string;
  fileUrl?: string;
  fileKey?: string;
  fileName?: string;
  definitionHash?: string;
}

/** Body of a cloud save (create or update). */
export interface SchemaSaveBody {
  name: string;
  definition: SchemaDefinition;
  layout: SchemaLayout;
}

export interface SchemaSaveResponse {
  id: string;
  status: string;
}

export interface TemplateRequestResponse {
  templateId: string;
  fileName: string;
  definitionHash: string;
}

export interface ProposalRequestBody {
  promptQuery: string;
  currentSchema?: SchemaDefinition;
}

// ---- Designer state ----

/** "local": never saved to the cloud; "synced": the cloud copy matches; "pending": it differs. */
export type SyncState = "local" | "synced" | "pending";

export type ProposalStatus = "idle" | "processing" | "completed" | "failed";

export type DesignerTool = "select" | "table" | "connect";

export type EdgeLineStyle = "solid" | "dashed" | "dotted";

/** A proposal of the assistant waiting for the user to accept it. */
export interface PendingProposal {
  /** The proposed definition with its failing formulas stripped. */
  schema: SchemaDefinition;
  nodes: TableNode[];
  edges: RelationEdge[];
  warnings: string[];
  fixes: string[];
  /** The definition exactly as received. */
  original: unknown;
}

/** The column whose formula dialog is open. */
export interface FormulaEditorTarget {
  nodeId: string;
  fieldName: string;
}

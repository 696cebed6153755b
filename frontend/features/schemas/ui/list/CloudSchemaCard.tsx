import { Cloud, Database, FileSpreadsheet, HardDriveDownload } from "lucide-react";
import { Button } from "../../../../core/controls/Button";
import { isGeneratedCloudSchema, tableCountText } from "../../domain/schemaCardRules";
import type { CloudSchema } from "../../domain/schemaModel";
import { BADGE, EXCEL_HINT } from "./LocalSchemaCard";
import { Spinner } from "../../../../core/controls/Spinner";
import { Hint } from "../../../../core/controls/Hint";

interface CloudSchemaCardProps {
  schema: CloudSchema;
  /** This schema is being brought to this machine. */
  importing: boolean;
  /** Some import runs (maybe of another schema): cloud cards wait for it. */
  disabled: boolean;
  onImport: () => void;
  onExcel: () => void;
}

/** A schema the backend holds with no copy here: it can only be brought over. */
export function CloudSchemaCard({
  schema,
  importing,
  disabled,
  onImport,
  onExcel,
}: CloudSchemaCardProps) {
  return (
    <li className="flex min-w-0 flex-col gap-4 rounded-2xl border border-dashed border-zinc-700 bg-panel/60 p-4">
      <div className="flex min-w-0 flex-col gap-0.5">
        <button
          type="button"
          onClick={onImport}
          disabled={disabled}
          className="min-w-0 truncate rounded text-left text-base font-semibold text-white transition-colors hover:text-accent focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent disabled:cursor-not-allowed disabled:text-zinc-400"
        >
          {schema.name}
        </button>
        <span className="text-xs text-zinc-400">{tableCountText(schema)}</span>
      </div>

      <div className="flex flex-wrap gap-2">
        <span className={`${BADGE} border-sky-500/30 bg-sky-500/10 text-sky-300`}>
          <Cloud aria-hidden="true" className="size-3.5" />
          {" Solo en la nube"}
        </span>
        {isGeneratedCloudSchema(schema) && (
          <span className={`${BADGE} border-accent/30 bg-accent/10 text-accent`}>
            <Database aria-hidden="true" className="size-3.5" />
            {" Modelo generado"}
          </span>
        )}
      </div>

      <div className="mt-auto flex flex-wrap items-center gap-2">
        <Button onClick={onImport} disabled={disabled}>
          {importing ? <Spinner /> : <HardDriveDownload aria-hidden="true" className="size-4" />}
          Abrir en este equipo
        </Button>
        <Hint look="pill" text={EXCEL_HINT}>
          {(describedBy) => (
            <Button onClick={onExcel} disabled={disabled} aria-describedby={describedBy}>
              <FileSpreadsheet aria-hidden="true" className="size-4" />
              {" Excel"}
            </Button>
          )}
        </Hint>
      </div>
    </li>
  );
}

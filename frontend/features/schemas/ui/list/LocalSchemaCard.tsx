import {
  CloudAlert,
  CloudCheck,
  CloudUpload,
  Database,
  DatabaseZap,
  FileSpreadsheet,
  HardDrive,
  Lock,
  Trash2,
  type LucideIcon,
} from "lucide-react";
import { Button } from "../../../../core/controls/Button";
import { localCardModel, type CardState } from "../../domain/schemaCardRules";
import type { NodeSchema } from "../../domain/schemaModel";
import { Spinner } from "../../../../core/controls/Spinner";
import { Hint } from "../../../../core/controls/Hint";

/** The action of a card that is under way; the whole card waits for it. */
export type CardBusy = "save" | "generate";

export const EXCEL_HINT = "Generar la plantilla Excel de este schema";
const GENERATE_HINT = "Sincroniza el schema antes de generar el modelo";

const STATE_LOOK: Record<CardState, { icon: LucideIcon; tone: string }> = {
  generated: { icon: Database, tone: "border-accent/30 bg-accent/10 text-accent" },
  synced: { icon: CloudCheck, tone: "border-emerald-500/30 bg-emerald-500/10 text-emerald-300" },
  pending: { icon: CloudAlert, tone: "border-amber-500/30 bg-amber-500/10 text-amber-300" },
  local: { icon: HardDrive, tone: "border-zinc-700 bg-white/[0.03] text-zinc-300" },
};

export const BADGE =
  "inline-flex items-center gap-1.5 rounded-full border px-2.5 py-0.5 text-xs font-medium";

interface LocalSchemaCardProps {
  schema: NodeSchema & { id: number };
  busy: CardBusy | undefined;
  onOpen: () => void;
  onExcel: () => void;
  onDelete: () => void;
  onSave: () => void;
  onGenerate: () => void;
}

/** A schema kept on this machine: its state, and what can be done with it from here. */
export function LocalSchemaCard(props: LocalSchemaCardProps) {
  const { schema, busy } = props;
  const card = localCardModel(schema);
  const waiting = busy !== undefined;
  const State = STATE_LOOK[card.state].icon;

  return (
    <li className="flex min-w-0 flex-col gap-4 rounded-2xl border border-zinc-800 bg-panel p-4">
      <div className="flex items-start justify-between gap-2">
        <button
          type="button"
          onClick={props.onOpen}
          disabled={waiting}
          className="min-w-0 truncate rounded text-left text-base font-semibold text-white transition-colors hover:text-accent focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent disabled:cursor-not-allowed disabled:text-zinc-400"
        >
          {schema.name}
        </button>
        <Hint look="pill" text={card.deleteHint} align="end">
          {(describedBy) => (
            <button
              type="button"
              aria-label={`Borrar ${schema.name}`}
              aria-describedby={describedBy}
              onClick={props.onDelete}
              disabled={waiting}
              className="flex size-8 shrink-0 items-center justify-center rounded-lg text-zinc-400 transition-colors hover:bg-red-500/10 hover:text-red-400 focus-visible:outline-2 focus-visible:outline-accent disabled:cursor-not-allowed disabled:text-zinc-600 disabled:hover:bg-transparent"
            >
              <Trash2 aria-hidden="true" className="size-4" />
            </button>
          )}
        </Hint>
      </div>

      <div className="flex flex-wrap gap-2">
        <span className={`${BADGE} ${STATE_LOOK[card.state].tone}`}>
          <State aria-hidden="true" className="size-3.5" />
          {card.stateLabel}
        </span>
        <span
          className={`${BADGE} ${card.readOnly ? "border-zinc-700 text-zinc-400" : "border-zinc-800 text-zinc-300"}`}
        >
          {card.editableLabel}
        </span>
      </div>

      {card.blockedReason !== null && (
        <p className="text-xs text-amber-300">{card.blockedReason}</p>
      )}

      <div className="mt-auto flex flex-wrap items-center gap-2">
        {card.readOnly ? (
          <span className="inline-flex h-9 items-center gap-1.5 text-sm text-zinc-400">
            <Lock aria-hidden="true" className="size-4" />
            {" Solo lectura"}
          </span>
        ) : (
          <>
            <Button onClick={props.onSave} disabled={waiting || card.blockedReason !== null}>
              {busy === "save" ? (
                <Spinner />
              ) : (
                <CloudUpload aria-hidden="true" className="size-4" />
              )}
              {card.saveLabel}
            </Button>
            {card.canGenerate ? (
              <GenerateButton busy={busy} onGenerate={props.onGenerate} />
            ) : (
              <Hint look="pill" text={card.blockedReason ?? GENERATE_HINT}>
                {(describedBy) => (
                  <GenerateButton
                    busy={busy}
                    onGenerate={props.onGenerate}
                    disabled
                    describedBy={describedBy}
                  />
                )}
              </Hint>
            )}
          </>
        )}
        <Hint look="pill" text={EXCEL_HINT}>
          {(describedBy) => (
            <Button onClick={props.onExcel} disabled={waiting} aria-describedby={describedBy}>
              <FileSpreadsheet aria-hidden="true" className="size-4" />
              {" Excel"}
            </Button>
          )}
        </Hint>
      </div>
    </li>
  );
}

function GenerateButton(props: {
  busy: CardBusy | undefined;
  onGenerate: () => void;
  disabled?: boolean;
  describedBy?: string;
}) {
  return (
    <Button
      variant="primary"
      onClick={props.onGenerate}
      disabled={props.disabled === true || props.busy !== undefined}
      aria-describedby={props.describedBy}
    >
      {props.busy === "generate" ? (
        <Spinner />
      ) : (
        <DatabaseZap aria-hidden="true" className="size-4" />
      )}
      Generar modelo
    </Button>
  );
}

import { useAtomValue, useSetAtom } from "jotai";
import { CalendarDays } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Link } from "react-router";
import type { AnalysisTopic } from "../domain/chartModel";
import { guideChips } from "../domain/guideChips";
import { sampleNote } from "../domain/sampleTopics";
import { guideStateAtom, promptPrefillAtom } from "../state/studioAtoms";
import { useEntrance } from "./motion";
import { RetryNotice } from "./RetryNotice";
import type { SideSheetControls } from "./SideSheet";
import { Hint } from "../../../core/controls/Hint";
import { useStudioFacade } from "./useStudioFacade";

export const LOAD_FILE_PATH = "/loader/load-file";

/** The guide drawer's content: what the loaded data allows to ask, reloaded on each opening. */
export function GuidePanel({ sheet }: { sheet: SideSheetControls }) {
  const facade = useStudioFacade();
  const { status, topics } = useAtomValue(guideStateAtom);
  const [picked, setPicked] = useState<string | null>(null);
  const setPrefill = useSetAtom(promptPrefillAtom);

  useEffect(() => {
    void facade.loadAnalysisGuide();
  }, [facade]);

  if (status === "IDLE" || status === "LOADING") {
    return <GuidePlaceholder />;
  }
  if (topics.length === 0 && status === "FAILED") {
    return (
      <RetryNotice
        title="No pudimos revisar tus datos"
        text="Puede ser un problema de conexión. Inténtalo de nuevo en unos segundos."
        onRetry={() => void facade.loadAnalysisGuide()}
      />
    );
  }
  if (topics.length === 0) {
    return (
      <div className="flex flex-col items-center gap-3 px-4 py-10 text-center">
        <p className="text-sm font-medium text-white">Todavía no hay datos para analizar</p>
        <p className="text-sm text-zinc-400">
          Carga un Excel y aquí verás qué puedes preguntar sobre él.
        </p>
        <Link
          to={LOAD_FILE_PATH}
          onClick={() => {
            sheet.skipFocusReturn();
            sheet.close();
          }}
          className="inline-flex h-8 items-center rounded-lg bg-accent px-3 text-xs font-medium text-black transition-colors hover:bg-accent-hover focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent"
        >
          Cargar mi archivo
        </Link>
      </div>
    );
  }

  const selected = topics.find((topic) => topic.entity === picked) ?? topics[0]!;
  const ask = (question: string) => {
    // The prompt box takes the question and the focus, so the opener does not get it back.
    setPrefill(question);
    sheet.skipFocusReturn();
    sheet.close();
  };
  const panelId = "guide-topic-detail";
  const note = sampleNote(topics);
  return (
    <div className="flex flex-col gap-5">
      <section className="flex flex-col gap-2">
        <h3 className="text-xs font-medium text-zinc-400">Temas</h3>
        <div role="tablist" aria-label="Temas que puedes analizar" className="flex flex-wrap gap-2">
          {topics.map((topic) => {
            const isSelected = topic.entity === selected.entity;
            return (
              <button
                key={topic.entity}
                type="button"
                role="tab"
                aria-selected={isSelected}
                aria-controls={panelId}
                onClick={() => setPicked(topic.entity)}
                className={`inline-flex h-8 items-center gap-1.5 rounded-full border px-3 text-xs font-medium transition-colors focus-visible:outline-2 focus-visible:outline-accent ${
                  isSelected
                    ? "border-accent/60 bg-accent/10 text-accent"
                    : "border-zinc-800 text-zinc-300 hover:border-zinc-700 hover:text-white"
                }`}
              >
                {topic.displayName}
                {topic.hasPeriod ? (
                  <CalendarDays role="img" aria-label="con fechas" className="size-3.5" />
                ) : null}
              </button>
            );
          })}
        </div>
        {note !== null && <p className="text-xs text-zinc-400">{note}</p>}
      </section>
      <TopicDetail id={panelId} topic={selected} onAsk={ask} />
    </div>
  );
}

const FADE_IN: Keyframe[] = [{ opacity: 0 }, { opacity: 1 }];

function TopicDetail({
  id,
  topic,
  onAsk,
}: {
  id: string;
  topic: AnalysisTopic;
  onAsk: (question: string) => void;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useEntrance(ref, FADE_IN, { duration: 220, easing: "ease-out" }, topic.entity);
  return (
    <div
      ref={ref}
      id={id}
      role="tabpanel"
      aria-label={topic.displayName}
      className="flex flex-col gap-5"
    >
      <ChipGroup
        heading={topic.measures.length > 0 ? "Se puede medir" : "Solo conteo de registros"}
        values={topic.measures}
      />
      <ChipGroup
        heading={topic.dimensions.length > 0 ? "Se puede agrupar por" : "Sin agrupaciones"}
        values={topic.dimensions}
      />
      {topic.hasPeriod ? (
        <p className="flex items-center gap-2 text-sm text-zinc-300">
          <CalendarDays aria-hidden="true" className="size-4 text-zinc-500" />
          Tiene fechas: puedes verlo por día, mes o año.
        </p>
      ) : null}
      {topic.examples.length > 0 ? (
        <section className="flex flex-col gap-2">
          <h3 className="text-xs font-medium text-zinc-400">Prueba preguntar</h3>
          <div className="flex flex-col gap-2">
            {topic.examples.map((example) => (
              <button
                key={example}
                type="button"
                onClick={() => onAsk(example)}
                className="rounded-lg border border-zinc-800 bg-white/[0.02] px-3 py-2 text-left text-sm text-zinc-200 transition-colors hover:border-accent/40 hover:text-white focus-visible:outline-2 focus-visible:outline-accent"
              >
                {example}
              </button>
            ))}
          </div>
          <p className="text-xs text-zinc-400">
            La pregunta se copia al campo de texto para que la ajustes antes de enviarla.
          </p>
        </section>
      ) : null}
    </div>
  );
}

function ChipGroup({ heading, values }: { heading: string; values: readonly string[] }) {
  const { shown, more } = guideChips(values);
  return (
    <section className="flex flex-col gap-2">
      <h3 className="text-xs font-medium text-zinc-400">{heading}</h3>
      {values.length > 0 ? (
        <ul className="flex flex-wrap gap-1.5">
          {shown.map((value) => (
            <li
              key={value}
              className="rounded-full border border-zinc-800 bg-white/[0.03] px-2.5 py-0.5 text-xs text-zinc-200"
            >
              {value}
            </li>
          ))}
          {more !== null ? (
            <li>
              <Hint text={more.tooltip} side="top">
                {(tooltipId) => (
                  <span
                    tabIndex={0}
                    aria-describedby={tooltipId}
                    className="inline-flex rounded-full border border-dashed border-zinc-700 px-2.5 py-0.5 text-xs text-zinc-400 focus-visible:outline-2 focus-visible:outline-accent"
                  >
                    {more.text}
                  </span>
                )}
              </Hint>
            </li>
          ) : null}
        </ul>
      ) : null}
    </section>
  );
}

function GuidePlaceholder() {
  return (
    <div
      role="status"
      aria-label="Revisando qué puedes analizar"
      className="flex animate-pulse flex-col gap-5"
    >
      <div className="flex gap-2">
        {[0, 1, 2].map((key) => (
          <div key={key} className="h-8 w-24 rounded-full bg-zinc-800" />
        ))}
      </div>
      {[0, 1].map((group) => (
        <div key={group} className="flex flex-col gap-2">
          <div className="h-3 w-28 rounded bg-zinc-800" />
          <div className="flex gap-1.5">
            {[0, 1, 2].map((key) => (
              <div key={key} className="h-6 w-16 rounded-full bg-zinc-800/70" />
            ))}
          </div>
        </div>
      ))}
      <div className="flex flex-col gap-2">
        {[0, 1, 2].map((key) => (
          <div key={key} className="h-10 w-full rounded-lg bg-zinc-800/70" />
        ))}
      </div>
    </div>
  );
}

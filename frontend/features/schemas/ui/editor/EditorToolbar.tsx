import { useAtom } from "jotai";
import { MousePointer2, SquarePlus, Sparkles, Spline, type LucideIcon } from "lucide-react";
import { useState } from "react";
import { HoverLabel } from "../../../../core/controls/HoverLabel";
import { activeToolAtom, assistantOpenAtom, edgeLineStyleAtom } from "../../state/designerAtoms";
import type { EdgeLineStyle } from "../../domain/schemaModel";

const LINE_STYLES: readonly { style: EdgeLineStyle; label: string; dash?: string }[] = [
  { style: "solid", label: "Continua" },
  { style: "dashed", label: "Discontinua", dash: "8 4" },
  { style: "dotted", label: "Punteada", dash: "2 4" },
];

interface ToolButtonProps {
  label: string;
  icon: LucideIcon;
  active: boolean;
  /** False while something beside the button would cover its label. */
  showLabel?: boolean;
  onClick: () => void;
}

function ToolButton({ label, icon: Icon, active, showLabel = true, onClick }: ToolButtonProps) {
  const [hovered, setHovered] = useState(false);
  return (
    <div className="relative flex items-center">
      <button
        type="button"
        aria-label={label}
        aria-pressed={active}
        onClick={onClick}
        onPointerEnter={() => setHovered(true)}
        onPointerLeave={() => setHovered(false)}
        className={`flex h-10 w-10 items-center justify-center rounded-lg transition-colors focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-primary ${
          active ? "bg-primary text-black" : "text-zinc-300 hover:bg-white/10 hover:text-white"
        }`}
      >
        <Icon aria-hidden className="h-5 w-5" />
      </button>
      <div className="pointer-events-none absolute top-1/2 right-full mr-3 -translate-y-1/2">
        <HoverLabel isVisible={hovered && showLabel} text={label} />
      </div>
    </div>
  );
}

/**
 * The designer's tools, a vertical bar at the right edge: the assistant panel's switch, the
 * pointer, "add a table" and "connect" with its choice of line.
 */
export function EditorToolbar() {
  const [tool, setTool] = useAtom(activeToolAtom);
  const [assistantOpen, setAssistantOpen] = useAtom(assistantOpenAtom);
  const [lineStyle, setLineStyle] = useAtom(edgeLineStyleAtom);
  const [pickerWanted, setPickerWanted] = useState(false);
  // The picker belongs to the connect tool: leaving the tool any way (Escape too) hides it.
  const pickerOpen = pickerWanted && tool === "connect";

  const choose = (next: "select" | "table") => {
    setPickerWanted(false);
    setTool(next);
  };

  return (
    <div
      role="toolbar"
      aria-label="Herramientas del lienzo"
      aria-orientation="vertical"
      className="flex flex-col gap-1 rounded-xl border border-zinc-800 bg-[#0B0B0C] p-1.5 shadow-xl"
    >
      <ToolButton
        label="IA"
        icon={Sparkles}
        active={assistantOpen}
        onClick={() => setAssistantOpen(!assistantOpen)}
      />
      <ToolButton
        label="Seleccionar"
        icon={MousePointer2}
        active={tool === "select"}
        onClick={() => choose("select")}
      />
      <ToolButton
        label="Agregar hoja"
        icon={SquarePlus}
        active={tool === "table"}
        onClick={() => choose(tool === "table" ? "select" : "table")}
      />
      <div className="relative">
        <ToolButton
          label="Conectar"
          icon={Spline}
          active={tool === "connect"}
          showLabel={!pickerOpen}
          onClick={() => {
            if (tool === "connect") {
              setPickerWanted(!pickerOpen);
            } else {
              setTool("connect");
              setPickerWanted(true);
            }
          }}
        />
        {pickerOpen && (
          <div
            role="group"
            aria-labelledby="line-picker-title"
            className="absolute top-1/2 right-full mr-3 w-40 -translate-y-1/2 rounded-xl border border-zinc-800 bg-[#0E0E10] p-2 shadow-xl"
          >
            <p id="line-picker-title" className="px-1 pb-1 text-xs font-medium text-zinc-300">
              Trazo
            </p>
            {LINE_STYLES.map((option) => (
              <button
                key={option.style}
                type="button"
                aria-pressed={lineStyle === option.style}
                onClick={() => {
                  setLineStyle(option.style);
                  setPickerWanted(false);
                }}
                className={`flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-xs focus-visible:outline-2 focus-visible:outline-primary ${
                  lineStyle === option.style
                    ? "bg-white/10 text-white"
                    : "text-zinc-300 hover:bg-white/5 hover:text-white"
                }`}
              >
                <svg aria-hidden width="28" height="8" viewBox="0 0 28 8">
                  <line
                    x1="0"
                    y1="4"
                    x2="28"
                    y2="4"
                    stroke="var(--color-primary)"
                    strokeWidth="2"
                    strokeDasharray={option.dash}
                  />
                </svg>
                {option.label}
              </button>
            ))}
          </div>
        )}
      </div>
    </div>
  );
}

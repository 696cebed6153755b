import { Menu, MenuButton, MenuItem, MenuItems, MenuSeparator } from "@headlessui/react";
import { Check, Download } from "lucide-react";
import { useId, useState } from "react";
import type { View } from "vega";
import { ModalDialog } from "../controls/ModalDialog";
import { changeExportFolder, exportSaver, saveExport } from "../export";
import { chartExportFile, type ChartExportKind } from "./chartExports";
import type { VegaLiteSpec } from "./chartSpec";
import { readWhiteBackground, writeWhiteBackground } from "./whiteBackground";

type Item = { kind: ChartExportKind; label: string };
const IMAGES: Item[] = [
  { kind: "png", label: "Imagen PNG" },
  { kind: "svg", label: "Imagen SVG" },
];
const DATA: Item[] = [
  { kind: "csv", label: "Datos CSV" },
  { kind: "xlsx", label: "Datos Excel" },
];

const ITEM =
  "flex w-full items-center gap-2 rounded-md px-3 py-1.5 text-left text-sm text-zinc-200 data-focus:bg-white/10";

// A component of its own so that it reads the remembered folder each time the menu opens
// (the items mount with the open menu), not when the chart was first drawn.
function ChangeFolderItem() {
  const saver = exportSaver();
  if (!saver.inHost() || saver.folder() === "") return null;
  return (
    <MenuItem>
      <button type="button" className={ITEM} onClick={() => void changeExportFolder(saver)}>
        Cambiar carpeta…
      </button>
    </MenuItem>
  );
}

interface ChartExportMenuProps {
  spec: VegaLiteSpec;
  /** Names the files ("Ventas por región.png"). */
  title: string;
  /** The chart's view on screen, when there is one. */
  view: () => View | null;
}

/**
 * A chart's "Exportar" menu: the chart as a PNG (twice the screen's scale, on the dark
 * background or on white) or an SVG, its data as CSV or a workbook, and its specification.
 */
export function ChartExportMenu({ spec, title, view }: ChartExportMenuProps) {
  const [white, setWhite] = useState(readWhiteBackground);
  const [showSpec, setShowSpec] = useState(false);
  const specTitleId = useId();

  const run = (kind: ChartExportKind) =>
    void saveExport(() => chartExportFile(kind, spec, title, view(), white ? "white" : "dark"));
  const toggleWhite = () => {
    setWhite(!white);
    writeWhiteBackground(!white);
  };

  return (
    <>
      <Menu>
        <MenuButton
          data-testid="chart-export"
          className="inline-flex h-7 shrink-0 items-center gap-1.5 rounded-md border border-zinc-800 px-2 text-xs text-zinc-300 transition-colors hover:bg-white/5 hover:text-white focus-visible:outline-2 focus-visible:outline-accent"
        >
          <Download aria-hidden="true" className="size-3.5" />
          Exportar
        </MenuButton>
        <MenuItems
          anchor="bottom end"
          className="z-40 mt-1 w-48 rounded-lg border border-zinc-800 bg-zinc-900 p-1 shadow-lg focus:outline-none"
        >
          {IMAGES.map((item) => (
            <MenuItem key={item.kind}>
              <button type="button" className={ITEM} onClick={() => run(item.kind)}>
                {item.label}
              </button>
            </MenuItem>
          ))}
          <MenuItem>
            {/* The menu gives every item the role "menuitem", which cannot say "checked":
                the state is in the name instead. */}
            <button type="button" data-checked={white} className={ITEM} onClick={toggleWhite}>
              <Check aria-hidden="true" className={`size-3.5 ${white ? "" : "invisible"}`} />
              Fondo blanco
              {white ? <span className="sr-only"> (activado)</span> : null}
            </button>
          </MenuItem>
          <MenuSeparator className="my-1 h-px bg-zinc-800" />
          {DATA.map((item) => (
            <MenuItem key={item.kind}>
              <button type="button" className={ITEM} onClick={() => run(item.kind)}>
                {item.label}
              </button>
            </MenuItem>
          ))}
          <MenuSeparator className="my-1 h-px bg-zinc-800" />
          <MenuItem>
            <button type="button" className={ITEM} onClick={() => setShowSpec(true)}>
              Ver especificación
            </button>
          </MenuItem>
          <ChangeFolderItem />
        </MenuItems>
      </Menu>
      <ModalDialog isActive={showSpec} onClose={() => setShowSpec(false)} labelledBy={specTitleId}>
        <section className="flex max-h-[80vh] w-[min(720px,90vw)] flex-col gap-3 rounded-xl border border-zinc-800 bg-panel p-4 text-left">
          <header className="flex items-center justify-between gap-4">
            <h2 id={specTitleId} className="text-sm font-medium text-white">
              Especificación del gráfico
            </h2>
            <button
              type="button"
              onClick={() => setShowSpec(false)}
              className="h-8 rounded-lg px-3 text-sm text-zinc-300 hover:bg-white/5 focus-visible:outline-2 focus-visible:outline-accent"
            >
              Cerrar
            </button>
          </header>
          <pre
            data-testid="chart-spec"
            className="overflow-auto rounded-lg bg-black p-3 font-mono text-xs text-zinc-300"
          >
            {JSON.stringify(spec, null, 2)}
          </pre>
        </section>
      </ModalDialog>
    </>
  );
}

import { Menu, MenuButton, MenuItem, MenuItems } from "@headlessui/react";
import { Download } from "lucide-react";
import { saveExport } from "../../../core/export";
import type { DashboardWidget } from "../domain/dashboardModel";
import { dashboardExportFile, type DashboardExportKind } from "../usecases/exportDashboard";

const ITEM =
  "flex w-full items-center rounded-md px-3 py-1.5 text-left text-sm text-zinc-200 data-focus:bg-white/10";

/** The dashboard's "Exportar" menu: the whole dashboard as a PDF or a PNG. */
export function DashboardExportMenu({
  name,
  widgets,
  disabled,
}: {
  name: string;
  widgets: readonly DashboardWidget[];
  disabled: boolean;
}) {
  const run = (kind: DashboardExportKind) =>
    void saveExport(() => dashboardExportFile(kind, name, widgets));
  return (
    <Menu>
      <MenuButton
        disabled={disabled}
        data-testid="dashboard-export"
        className="inline-flex h-9 items-center gap-2 rounded-lg border border-zinc-800 px-3 text-sm font-medium text-zinc-300 transition-colors hover:bg-white/5 hover:text-white focus-visible:outline-2 focus-visible:outline-accent disabled:opacity-50"
      >
        <Download aria-hidden="true" className="size-4" />
        Exportar
      </MenuButton>
      <MenuItems
        anchor="bottom end"
        className="z-40 mt-1 w-40 rounded-lg border border-zinc-800 bg-zinc-900 p-1 shadow-lg focus:outline-none"
      >
        <MenuItem>
          <button type="button" className={ITEM} onClick={() => run("pdf")}>
            PDF
          </button>
        </MenuItem>
        <MenuItem>
          <button type="button" className={ITEM} onClick={() => run("png")}>
            PNG
          </button>
        </MenuItem>
      </MenuItems>
    </Menu>
  );
}

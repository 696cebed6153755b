import {
  ChartArea,
  ChartColumn,
  ChartLine,
  ChartPie,
  ChartScatter,
  Grid3x3,
  type LucideIcon,
} from "lucide-react";
import type { ChartTypeIcon } from "../domain/chartTypes";

/** The drawing of each chart type's icon key. */
export const CHART_TYPE_ICONS: Record<ChartTypeIcon, LucideIcon> = {
  bar: ChartColumn,
  line: ChartLine,
  area: ChartArea,
  pie: ChartPie,
  scatter: ChartScatter,
  grid: Grid3x3,
};

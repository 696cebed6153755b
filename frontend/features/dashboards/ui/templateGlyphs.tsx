import {
  ChartBar,
  ChartColumn,
  ChartLine,
  Gauge,
  Layers,
  LayoutDashboard,
  LayoutGrid,
  ListOrdered,
  TrendingUp,
  type LucideIcon,
} from "lucide-react";

// The glyphs of the template icon names the backend uses; the rising trend is the one the
// key figures show for a rise.
const GLYPHS: Record<string, LucideIcon> = {
  "trending-up": TrendingUp,
  activity: ChartLine,
  "line-chart": ChartLine,
  "bar-chart": ChartColumn,
  "bar-chart-2": ChartColumn,
  "bar-chart-3": ChartBar,
  "list-ordered": ListOrdered,
  layers: Layers,
  "layout-dashboard": LayoutDashboard,
  gauge: Gauge,
};

const DEFAULT_GLYPH = LayoutGrid;

/** The glyph of a template icon name; names it does not know get the plain grid. */
export function TemplateGlyph({
  icon,
  className = "size-5",
}: {
  icon: string;
  className?: string;
}) {
  const Glyph = GLYPHS[icon] ?? DEFAULT_GLYPH;
  return <Glyph aria-hidden="true" data-icon={icon} className={className} />;
}

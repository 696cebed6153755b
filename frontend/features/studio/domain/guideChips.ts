/** How many values of a guide list show as chips before the rest fold into one. */
export const GUIDE_CHIP_LIMIT = 8;

export interface GuideChips {
  shown: readonly string[];
  /** The chip for the values not shown, or null when every value shows. */
  more: { text: string; tooltip: string } | null;
}

/** The chips of a list of measures or dimensions: the first eight, then "+N más". */
export function guideChips(values: readonly string[], limit = GUIDE_CHIP_LIMIT): GuideChips {
  const rest = values.slice(limit);
  return {
    shown: values.slice(0, limit),
    more: rest.length === 0 ? null : { text: `+${rest.length} más`, tooltip: rest.join(", ") },
  };
}

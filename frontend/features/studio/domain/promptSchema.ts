import { z } from "zod";

export const EMPTY_PROMPT_MESSAGE = "El prompt no puede estar vacío";

/**
 * The prompt box's form. Any character counts, blanks included: the backend decides what a
 * prompt of spaces means, so it is sent as typed.
 */
export const chartPromptSchema = z.object({
  queryPrompt: z.string().min(1, EMPTY_PROMPT_MESSAGE),
  provider: z.string().optional(),
  model: z.string().optional(),
});

export type ChartPromptForm = z.infer<typeof chartPromptSchema>;

import { z } from "zod";
import type { CreateDashboardInput } from "./dashboardModel";

export const NAME_MAX_LENGTH = 120;
const FALLBACK_MESSAGE = "Revisa los datos ingresados";

const createDashboardSchema = z.object({
  templateSlug: z.string().min(1),
  name: z.string().max(NAME_MAX_LENGTH).optional(),
});

export type CreateDashboardCheck =
  { ok: true; input: CreateDashboardInput } | { ok: false; message: string };

/**
 * The creation request for a template and the name as typed: the name is trimmed and left
 * out when nothing remains, so the backend names the dashboard itself. A failure carries
 * the first problem's message as the validation library words it.
 */
export function checkCreateDashboard(
  templateSlug: string,
  typedName: string,
): CreateDashboardCheck {
  const name = typedName.trim();
  const result = createDashboardSchema.safeParse({
    templateSlug,
    ...(name === "" ? {} : { name }),
  });
  if (result.success) {
    return { ok: true, input: result.data };
  }
  return { ok: false, message: result.error.issues[0]?.message || FALLBACK_MESSAGE };
}

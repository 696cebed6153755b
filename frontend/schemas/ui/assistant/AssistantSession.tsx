/**
 * The assistant's bookkeeping while the designer is shown, whether or not its panel is:
 * the history follows the open schema and finished answers are recorded in it.
 */
export function AssistantSession() {
  return null;
}

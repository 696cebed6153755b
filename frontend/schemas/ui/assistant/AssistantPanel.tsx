/** The assistant beside the toolbar: the conversation, the proposal and the input line. */
export function AssistantPanel() {
  return null;
}

import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { promptPrefillAtom } from "../state/studioAtoms";
import { PromptBox } from "./PromptBox";
import { deferred, fakeStudio, renderStudio } from "../testing/studioKit";

const area = () => screen.getByPlaceholderText("Describe el gráfico que deseas generar");
const send = () => screen.getByRole("button", { name: "Generar gráficos" });
const type = (text: string) => fireEvent.change(area(), { target: { value: text } });

describe("PromptBox", () => {
  it("refuses an empty prompt with the message under the box and sends nothing", async () => {
    const studio = fakeStudio();
    renderStudio(<PromptBox />, studio);
    expect(area().id).toBe("promptArea");
    fireEvent.click(send());
    expect((await screen.findByRole("alert")).textContent).toBe("El prompt no puede estar vacío");
    expect(studio.service.generateDynamicCharts).not.toHaveBeenCalled();
  });

  it("sends a prompt of spaces with the chosen provider, disabled until the start answer", async () => {
    const studio = fakeStudio();
    const answer = deferred<{ jobId: string }>();
    studio.service.generateDynamicCharts.mockReturnValueOnce(answer.promise);
    renderStudio(<PromptBox />, studio);
    fireEvent.click(screen.getByRole("button", { name: "Gemini provider" }));
    fireEvent.click(screen.getByRole("option", { name: "Claude provider" }));
    type("   ");
    fireEvent.click(send());

    await waitFor(() =>
      expect(studio.service.generateDynamicCharts).toHaveBeenCalledWith({
        queryPrompt: "   ",
        provider: "claude",
        model: "claude-3-5-sonnet-20241022",
      }),
    );
    expect((area() as HTMLTextAreaElement).disabled).toBe(true);
    expect((send() as HTMLButtonElement).disabled).toBe(true);

    await act(async () => answer.resolve({ jobId: "job-7" }));
    expect((area() as HTMLTextAreaElement).disabled).toBe(false);
    expect((area() as HTMLTextAreaElement).value).toBe("");
    expect(screen.getByRole("button", { name: "Claude provider" })).toBeTruthy();
  });

  it("keeps the prompt when the start request failed", async () => {
    const studio = fakeStudio();
    studio.service.generateDynamicCharts.mockRejectedValueOnce(new Error("offline"));
    renderStudio(<PromptBox />, studio);
    type("Ventas por mes");
    fireEvent.click(send());
    await waitFor(() => expect((area() as HTMLTextAreaElement).disabled).toBe(false));
    expect((area() as HTMLTextAreaElement).value).toBe("Ventas por mes");
    expect(studio.service.generateDynamicCharts).toHaveBeenCalledWith({
      queryPrompt: "Ventas por mes",
      provider: "gemini",
    });
  });

  it.each([
    ["Enter sends", { key: "Enter" }, true],
    ["Shift+Enter adds a line", { key: "Enter", shiftKey: true }, false],
    ["Enter ending a composition confirms it", { key: "Enter", isComposing: true }, false],
    ["another key types", { key: "a" }, false],
  ])("%s", async (_, key, sends) => {
    const studio = fakeStudio();
    renderStudio(<PromptBox />, studio);
    type("Ventas por mes");
    const typed = fireEvent.keyDown(area(), key);
    // The browser's own handling (a new line) happens only when nothing prevented it.
    expect(typed).toBe(!sends);
    if (sends) {
      await waitFor(() => expect(studio.service.generateDynamicCharts).toHaveBeenCalledTimes(1));
      await waitFor(() => expect((area() as HTMLTextAreaElement).value).toBe(""));
    } else {
      await act(async () => {});
      expect(studio.service.generateDynamicCharts).not.toHaveBeenCalled();
    }
  });

  it("takes a prefilled question, focuses it, clears the prefill and the earlier error", async () => {
    const studio = fakeStudio();
    renderStudio(<PromptBox />, studio);
    fireEvent.click(send());
    await screen.findByRole("alert");
    act(() => studio.store.set(promptPrefillAtom, "¿Cuánto vendí por mes?"));
    await waitFor(() =>
      expect((area() as HTMLTextAreaElement).value).toBe("¿Cuánto vendí por mes?"),
    );
    expect(document.activeElement).toBe(area());
    expect(studio.store.get(promptPrefillAtom)).toBeNull();
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
  });
});

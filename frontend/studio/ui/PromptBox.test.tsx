import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { CHART_PROVIDERS } from "../domain/providers";
import { promptPrefillAtom } from "../state/studioAtoms";
import { PromptBox } from "./PromptBox";
import { fakeStudio, renderStudio } from "./testing/studioKit";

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
    expect(studio.facade.submitChartRequest).not.toHaveBeenCalled();
  });

  it("sends a prompt of spaces with the chosen provider, disabled until the start answer", async () => {
    const studio = fakeStudio();
    let answer: (ok: boolean) => void = () => {};
    studio.facade.submitChartRequest.mockImplementation(
      () => new Promise<boolean>((resolve) => (answer = resolve)),
    );
    renderStudio(<PromptBox />, studio);
    fireEvent.click(screen.getByRole("button", { name: "Gemini provider" }));
    fireEvent.click(screen.getByRole("option", { name: "Claude provider" }));
    type("   ");
    fireEvent.click(send());

    await waitFor(() =>
      expect(studio.facade.submitChartRequest).toHaveBeenCalledWith("   ", CHART_PROVIDERS[1]),
    );
    expect((area() as HTMLTextAreaElement).disabled).toBe(true);
    expect((send() as HTMLButtonElement).disabled).toBe(true);

    await act(async () => answer(true));
    expect((area() as HTMLTextAreaElement).disabled).toBe(false);
    expect((area() as HTMLTextAreaElement).value).toBe("");
    expect(screen.getByRole("button", { name: "Claude provider" })).toBeTruthy();
  });

  it("keeps the prompt when the start request failed", async () => {
    const studio = fakeStudio();
    studio.facade.submitChartRequest.mockResolvedValue(false);
    renderStudio(<PromptBox />, studio);
    type("Ventas por mes");
    fireEvent.click(send());
    await waitFor(() => expect((area() as HTMLTextAreaElement).disabled).toBe(false));
    expect((area() as HTMLTextAreaElement).value).toBe("Ventas por mes");
    expect(studio.facade.submitChartRequest).toHaveBeenCalledWith(
      "Ventas por mes",
      CHART_PROVIDERS[0],
    );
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

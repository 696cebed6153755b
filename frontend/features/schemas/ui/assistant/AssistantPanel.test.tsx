import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { Provider } from "jotai";
import { describe, expect, it } from "vitest";
import { ExecutorRegistryProvider } from "../../../../core/registry";
import {
  aiRepliesAtom,
  assistantOpenAtom,
  canvasNodesAtom,
  currentSchemaIdAtom,
  excelDialogOpenAtom,
  pendingProposalAtom,
  proposalStatusAtom,
  proposalStreamAtom,
} from "../../state/designerAtoms";
import { rows, tableNode } from "../../testing/canvas";
import { schemaHarness } from "../../testing/schemaHarness";
import { AssistantPanel } from "./AssistantPanel";
import { AssistantSession } from "./AssistantSession";

const TOTAL_AS_TEXT = {
  name: "total",
  type: "decimal",
  formula: 'IF({cantidad}>0, "alto", "bajo")',
};
const ventas = (...extra: object[]) => ({
  name: "ventas",
  columns: [{ name: "id", type: "integer" }, { name: "cantidad", type: "integer" }, ...extra],
});

/** The panel open on a stored schema "Tienda" (with a one-table canvas), over the fake cloud. */
async function openPanel() {
  const harness = schemaHarness();
  const { executors, store } = harness;
  const id = await harness.seed({
    name: "Tienda",
    nodes: [tableNode("n1", "clientes", rows("id:integer"))],
    aiReplies: [{ userReply: "antes", systemReply: "respuesta\nen dos líneas", timestamp: 1 }],
  });
  await executors.loadSchemasExecutor.execute();
  await executors.openSchemaExecutor.execute(id);
  store.set(assistantOpenAtom, true);
  render(
    <Provider store={store}>
      <ExecutorRegistryProvider registry={executors}>
        <AssistantSession />
        <AssistantPanel />
      </ExecutorRegistryProvider>
    </Provider>,
  );
  const proposalsSent = () =>
    harness.cloud.sent.filter((request) => request.path === "/dataloader/schemas/proposal");
  /** The assistant's answer arriving: its explanation streamed, then the proposal. */
  const answer = async (stream: string, proposal: unknown, fixes: string[] = []) => {
    await act(() => {
      store.set(proposalStreamAtom, stream);
      executors.acceptSchemaProposal(proposal, fixes);
    });
    // The recorded answer is saved in the background; let it land before going on.
    await waitFor(async () =>
      expect((await harness.stored(id))?.aiReplies).toEqual(store.get(aiRepliesAtom)),
    );
  };
  return { ...harness, id, proposalsSent, answer };
}

const input = () => screen.getByRole("textbox", { name: "Mensaje para la IA" });
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("the assistant panel", () => {
  it("keeps the conversation with the schema and turns an answer into a proposal to accept", async () => {
    const { store, stored, id, proposalsSent, answer } = await openPanel();
    const log = screen.getByRole("log");
    // The stored history is shown with its line breaks.
    expect(
      within(log).getByText("respuesta en dos líneas", {
        normalizer: (t) => t.replace(/\s+/g, " "),
      }).textContent,
    ).toBe("respuesta\nen dos líneas");

    fireEvent.change(input(), { target: { value: "  agrega ventas  " } });
    fireEvent.submit(input().closest("form") as HTMLFormElement);
    expect(within(log).getByText("agrega ventas")).toBeTruthy();
    expect(screen.getByText("Pensando...")).toBeTruthy();
    expect((input() as HTMLInputElement).value).toBe("");
    expect((input() as HTMLInputElement).disabled).toBe(true);
    await waitFor(() => expect(proposalsSent()).toHaveLength(1));
    expect(proposalsSent()[0]?.body).toMatchObject({ promptQuery: "agrega ventas" });
    await waitFor(async () => expect((await stored(id))?.aiReplies).toHaveLength(2));

    await answer("Paso 1\nPaso 2", { tables: [ventas(TOTAL_AS_TEXT)], relations: [] }, [
      "Renombré la tabla",
    ]);
    await waitFor(async () =>
      expect((await stored(id))?.aiReplies.at(-1)).toMatchObject({
        userReply: "agrega ventas",
        systemReply: "Paso 1\nPaso 2",
      }),
    );
    expect(screen.queryByText("Pensando...")).toBeNull();
    expect(screen.getByText("Esquema propuesto listo para revisar.")).toBeTruthy();
    expect(screen.getByText("Ajusté 1 detalle automáticamente")).toBeTruthy();
    const warning = screen.getByText(
      "Quité una fórmula inválida. Puedes aceptar y corregirlas con el botón fx de la columna:",
    );
    expect(warning.parentElement?.textContent).toContain("ventas.total: ");
    expect(screen.queryByText("Corrige esto antes de aceptar:")).toBeNull();

    fireEvent.click(button("Aceptar y aplicar"));
    expect(store.get(pendingProposalAtom)).toBeNull();
    expect(store.get(proposalStatusAtom)).toBe("idle");
    expect(store.get(excelDialogOpenAtom)).toBe(true);
    // The accepted canvas is the checked one: the failing formula is gone.
    const [table] = store.get(canvasNodesAtom);
    expect(table?.data.headerTable).toBe("ventas");
    expect(table?.data.rows.find((row) => row.fieldName === "total")?.formula).toBeUndefined();
    expect(screen.queryByText("Esquema propuesto listo para revisar.")).toBeNull();
  });

  it("refuses a proposal with a repeated table and asks to fix it with the proposal as received", async () => {
    const { store, proposalsSent, answer } = await openPanel();
    const received = {
      tables: [
        ventas(),
        { name: "Ventas", columns: [] },
        { name: "pedidos", columns: [{ name: "n", type: "decimal", formula: "{nada}" }] },
      ],
      relations: [],
    };
    await act(() => store.set(proposalStatusAtom, "processing"));
    await answer("", received);
    expect(screen.getByText("Corrige esto antes de aceptar:").parentElement?.textContent).toContain(
      'La tabla "Ventas" ya existe',
    );
    expect(
      screen.getByText(
        "Quité una fórmula inválida. Puedes aceptar y corregirlas con el botón fx de la columna:",
      ),
    ).toBeTruthy();
    expect(button("Aceptar y aplicar").disabled).toBe(true);

    fireEvent.click(button("Pedirle a la IA que lo arregle"));
    await waitFor(() => expect(proposalsSent()).toHaveLength(1));
    const { promptQuery, currentSchema } = proposalsSent()[0]?.body as {
      promptQuery: string;
      currentSchema: unknown;
    };
    const lines = promptQuery.split("\n");
    expect(lines[0]).toBe("Corrige estos problemas del esquema y conserva todo lo demás:");
    expect(lines[1]).toBe('- La tabla "Ventas" ya existe');
    expect(lines[2]).toMatch(/^- pedidos\.n: /);
    expect(lines).toHaveLength(3);
    expect(currentSchema).toEqual(received);
    // An empty stream is no answer: nothing but the question joined the history.
    expect(store.get(aiRepliesAtom).at(-1)).toMatchObject({ userReply: promptQuery });
    expect(store.get(aiRepliesAtom).at(-1)?.systemReply).toBeUndefined();
  });

  it("'Modificar' leaves the proposal on the canvas for editing by hand", async () => {
    const { store, answer } = await openPanel();
    await answer("Listo", { tables: [ventas()], relations: [] });
    fireEvent.click(button("Modificar"));
    expect(store.get(pendingProposalAtom)).toBeNull();
    expect(store.get(proposalStatusAtom)).toBe("idle");
    expect(store.get(excelDialogOpenAtom)).toBe(false);
    expect(store.get(canvasNodesAtom).map((node) => node.data.headerTable)).toEqual(["ventas"]);
  });

  it("starts afresh on another schema, and without one cannot be used", async () => {
    const { store, executors, seed, answer } = await openPanel();
    await answer("Listo", { tables: [ventas()], relations: [] });
    const other = await seed({ name: "Otra", aiReplies: [{ userReply: "hola", timestamp: 2 }] });
    await executors.loadSchemasExecutor.execute();
    await act(() => executors.openSchemaExecutor.execute(other));
    expect(store.get(pendingProposalAtom)).toBeNull();
    expect(store.get(proposalStatusAtom)).toBe("idle");
    expect(screen.getByText("hola")).toBeTruthy();
    expect(screen.queryByText("Listo")).toBeNull();

    await act(() => store.set(currentSchemaIdAtom, null));
    expect(
      screen.getByText(
        "Describe lo que necesitás y la IA te explicará acá los pasos que va a seguir sobre el esquema.",
      ),
    ).toBeTruthy();
    expect(input().getAttribute("placeholder")).toBe("Abre un esquema para usar IA");
    expect((input() as HTMLInputElement).disabled).toBe(true);
    expect(button("Enviar").disabled).toBe(true);
  });
});

import { describe, expect, it } from "vitest";
import { rows, tableNode } from "../testing/canvas";
import { schemaRecord } from "../testing/records";
import {
  failureText,
  localCardModel,
  savedNoticeTitle,
  tableCountText,
  type LocalCardModel,
} from "./schemaCardRules";
import { definitionFingerprint, layoutFingerprint } from "./fingerprints";
import type { CloudSchema, NodeSchema } from "./schemaModel";

const nodes = [tableNode("n1", "ventas", rows("id:integer"))];
const savedAsIs = {
  nodes,
  cloudId: "c-1",
  syncedDefinition: definitionFingerprint(nodes, []),
  syncedLayout: layoutFingerprint(nodes, []),
};
const renamed = [tableNode("n1", "ventas_2024", rows("id:integer"))];

describe("localCardModel", () => {
  const cases: [string, Partial<NodeSchema>, Partial<LocalCardModel>][] = [
    [
      "never saved to the cloud",
      { cloudStatus: "draft" },
      {
        state: "local",
        stateLabel: "Guardado local",
        readOnly: false,
        editableLabel: "Modificable",
        saveLabel: "Guardar en la nube",
        canGenerate: false,
        deleteHint: "Borrar",
      },
    ],
    [
      "cloud copy matches",
      { ...savedAsIs, cloudStatus: "draft" },
      {
        state: "synced",
        stateLabel: "Guardado en la nube",
        readOnly: false,
        saveLabel: "Sincronizar",
        canGenerate: true,
        blockedReason: null,
        deleteHint: "Borrar la copia local (se conserva en la nube)",
      },
    ],
    [
      "edited since the last save",
      { ...savedAsIs, nodes: renamed, cloudStatus: "saved" },
      {
        state: "pending",
        stateLabel: "No sincronizado",
        saveLabel: "Sincronizar",
        canGenerate: false,
        deleteHint: "Borrar la copia local (se conserva en la nube)",
      },
    ],
    [
      // The generated status outranks a sync state that would say otherwise.
      "generated, even when its canvas drifted",
      { ...savedAsIs, nodes: renamed, cloudStatus: "generated" },
      {
        state: "generated",
        stateLabel: "Modelo generado",
        readOnly: true,
        editableLabel: "No modificable",
      },
    ],
    [
      "two tables of one name, even a synced copy, can be neither saved nor generated",
      (() => {
        const twins = [...nodes, tableNode("n2", " Ventas ")];
        return {
          nodes: twins,
          cloudId: "c-1",
          syncedDefinition: definitionFingerprint(twins, []),
          syncedLayout: layoutFingerprint(twins, []),
        };
      })(),
      {
        state: "synced",
        canGenerate: false,
        blockedReason:
          'Hay dos tablas llamadas "ventas": cambia el nombre de una para guardar en la nube o generar el modelo',
      },
    ],
    [
      "an empty cloud id counts as never saved",
      { cloudId: "" },
      { state: "local", saveLabel: "Guardar en la nube", deleteHint: "Borrar" },
    ],
  ];
  it.each(cases)("%s", (_, record, expected) => {
    expect(localCardModel(schemaRecord("ventas", record))).toMatchObject(expected);
  });
});

describe("list texts", () => {
  const cloud = (tables: unknown): CloudSchema =>
    ({ id: "c", name: "x", status: "draft", definition: { tables, relations: [] } }) as CloudSchema;

  it.each([
    [[], "0 tablas"],
    [[{ name: "a", columns: [] }], "1 tabla"],
    [
      [
        { name: "a", columns: [] },
        { name: "b", columns: [] },
      ],
      "2 tablas",
    ],
    [undefined, "0 tablas"],
  ])("table count of %j is %s", (tables, text) => {
    expect(tableCountText(cloud(tables))).toBe(text);
  });

  it("names the first cloud save apart from a later sync", () => {
    expect(savedNoticeTitle("local")).toBe("Schema guardado en la nube");
    expect(savedNoticeTitle("pending")).toBe("Schema sincronizado");
    expect(savedNoticeTitle("synced")).toBe("Schema sincronizado");
  });

  it.each([
    [new Error("Ya existe un schema con ese nombre"), "Ya existe un schema con ese nombre"],
    [new Error(""), "respaldo"],
    [{ message: 42 }, "respaldo"],
    ["texto suelto", "respaldo"],
    [null, "respaldo"],
  ])("failure %j shows %s", (failure, text) => {
    expect(failureText(failure, "respaldo")).toBe(text);
  });
});

// Excel templates on the stand-in: a 50-table, 30-column schema (formula columns,
// relations between neighbouring tables) written as a workbook, timed inside the
// stand-in (its log line per template) and from the request to the COMPLETED status.
import { startStandIn } from "../tests/e2e/lib/standIn.mjs";
import { median, sleep } from "./lib/process.mjs";

const TABLES = 50;
const COLUMNS = 30;

// Column 0 is the key; every fifth column computes from the two before it; the last
// column points at the previous table's key.
export function benchSchema() {
  const tables = [];
  const relations = [];
  for (let t = 0; t < TABLES; t++) {
    const name = `tabla_${t}`;
    const columns = [{ name: "id", type: "integer" }];
    for (let c = 1; c < COLUMNS; c++) {
      const column = {
        name: `col_${c}`,
        type: c % 3 === 0 ? "string" : c % 2 === 0 ? "decimal" : "integer",
      };
      if (c % 5 === 0) {
        column.type = "decimal";
        column.formula = `SI({col_${c - 1}}>0;{col_${c - 1}}*{col_${c - 2}};0)`;
      }
      columns.push(column);
    }
    tables.push({ name, columns });
    if (t > 0) {
      relations.push({
        from_table: name,
        from_column: `col_${COLUMNS - 1}`,
        to_table: `tabla_${t - 1}`,
        to_column: "id",
      });
    }
  }
  return { tables, relations };
}

async function api(baseUrl, token, method, path, body) {
  const response = await fetch(`${baseUrl}${path}`, {
    method,
    headers: {
      Authorization: `Bearer ${token}`,
      "Content-Type": "application/json",
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok)
    throw new Error(
      `${method} ${path}: ${response.status} ${await response.text()}`,
    );
  return response.json();
}

// Two tables as a small business starts: sales computing a total and pointing at customers.
export function smallSchema() {
  return {
    tables: [
      {
        name: "ventas",
        columns: [
          { name: "id", type: "integer" },
          { name: "cantidad", type: "integer" },
          { name: "precio_unitario", type: "decimal" },
          {
            name: "total",
            type: "decimal",
            formula: "{cantidad}*{precio_unitario}",
          },
          { name: "cliente_id", type: "integer" },
        ],
      },
      {
        name: "clientes",
        columns: [
          { name: "id", type: "integer" },
          { name: "nombre", type: "string" },
        ],
      },
    ],
    relations: [
      {
        from_table: "ventas",
        from_column: "cliente_id",
        to_table: "clientes",
        to_column: "id",
      },
    ],
  };
}

// Writes `rounds` templates of one schema: the stand-in's writing times, the times from
// the request to COMPLETED and the file's size.
async function measure(standIn, accessToken, definition, rounds) {
  const { id } = await api(
    standIn.baseUrl,
    accessToken,
    "POST",
    "/dataloader/schemas",
    {
      name: `Bench ${definition.tables.length}`,
      definition,
    },
  );
  const before = standIn.log().length;
  const total = [];
  let bytes = 0;
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    const { templateId } = await api(
      standIn.baseUrl,
      accessToken,
      "POST",
      `/dataloader/schemas/${id}/template`,
    );
    let status;
    do {
      await sleep(2);
      status = await api(
        standIn.baseUrl,
        accessToken,
        "GET",
        `/dataloader/templates/${templateId}`,
      );
    } while (status.status === "PENDING" || status.status === "PROCESSING");
    total.push(performance.now() - t0);
    if (status.status !== "COMPLETED")
      throw new Error(`template ${status.status}: ${status.message}`);
    const file = await fetch(status.downloadUrl);
    bytes = (await file.arrayBuffer()).byteLength;
  }
  const written = [
    ...standIn
      .log()
      .slice(before)
      .matchAll(/templates: \S+ written \((\d+) bytes, (\d+) ms\)/g),
  ].map((m) => Number(m[2]));
  if (written.length !== rounds)
    throw new Error(
      `expected ${rounds} template log lines, found ${written.length}`,
    );
  return { written: median(written), total: median(total), bytes };
}

export async function run({ rounds = 5 } = {}) {
  // The request log is on: the stand-in's info lines carry each template's writing time.
  const standIn = await startStandIn({
    args: ["--job-delay-ms", "0"],
    requestLog: true,
  });
  try {
    const { accessToken } = await standIn.control("POST", "/token", {
      userName: "@ana",
    });
    const cases = [
      // 350 computed columns: formulas in 5,000 rows (the budget's floor), checks in all.
      [`${TABLES} tables × ${COLUMNS} columns, formulas in 5,000 rows`, benchSchema()],
      ["2 tables × 5 and 2 columns, formulas in 100,000 rows", smallSchema()],
    ];
    const rows = [];
    for (const [label, definition] of cases) {
      const { written, total, bytes } = await measure(
        standIn,
        accessToken,
        definition,
        rounds,
      );
      rows.push([
        `Excel template, ${label}, checks in 100,000 rows (median of ${rounds})`,
        `${written.toFixed(0)} ms writing, ${total.toFixed(0)} ms request to COMPLETED`,
        "",
        `${(bytes / 1024).toFixed(0)} KB file`,
        "< 1 s",
      ]);
    }
    return rows;
  } finally {
    await standIn.stop();
  }
}

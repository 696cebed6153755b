// The stand-in's memory under load: rounds of eight parallel `GET /dataloader/schemas`
// over a tenant holding many large schemas, then a batch of Excel templates of the
// largest of them kept with `--memory`. The stand-in's resident memory (VmRSS) and its
// peak (VmHWM) are read from /proc before, between and after the rounds: what matters
// is that memory taken for an answer is given back, and that finished templates do not
// stay in the process.
import { standInPath } from "../tests/e2e/lib/standIn.mjs";
import { readFileSync } from "node:fs";
import { sleep, startAndWaitFor, stop } from "./lib/process.mjs";

const SCHEMAS = 16;
const TABLES = 80;
const COLUMNS = 80;
const PARALLEL = 8;
const TEMPLATES = 6;

/** A schema of `TABLES` × `COLUMNS` columns, some with formulas, and its layout. */
export function largeSchema(seed) {
  const tables = [];
  const relations = [];
  const layout = {};
  for (let t = 0; t < TABLES; t++) {
    const name = `tabla_${seed}_${String(t).padStart(3, "0")}`;
    const columns = [{ name: "id", type: "integer" }];
    for (let c = 1; c < COLUMNS; c++) {
      const column = {
        name: `columna_${String(c).padStart(3, "0")}`,
        type: c % 3 === 0 ? "string" : "decimal",
      };
      if (c % 7 === 0)
        column.formula = `{columna_${String(c - 1).padStart(3, "0")}}*2`;
      columns.push(column);
    }
    tables.push({ name, columns });
    layout[name] = { x: (t % 10) * 320, y: Math.floor(t / 10) * 480 };
    if (t > 0)
      relations.push({
        from_table: name,
        from_column: "columna_001",
        to_table: tables[t - 1].name,
        to_column: "id",
      });
  }
  return { definition: { tables, relations }, layout };
}

function memoryMiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const field = (name) =>
    Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(status)?.[1] ?? 0) /
    1024;
  return { rss: field("VmRSS"), hwm: field("VmHWM") };
}

const mib = (value) => `${value.toFixed(0)} MB`;

export async function run({ rounds = 12 } = {}) {
  const { proc, text } = await startAndWaitFor(
    standInPath,
    [
      "--port",
      "0",
      "--memory",
      "--no-sample",
      "--test-controls",
      "--quiet",
      "--job-delay-ms",
      "0",
    ],
    { pattern: /^listening on http:\/\/\S+$/m },
  );
  try {
    const baseUrl = /listening on (http:\/\/\S+)/.exec(text)[1];
    const api = async (method, path, token, body) => {
      const response = await fetch(`${baseUrl}${path}`, {
        method,
        headers: {
          ...(token ? { Authorization: `Bearer ${token}` } : {}),
          "Content-Type": "application/json",
        },
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(600_000),
      });
      const text = await response.text();
      if (!response.ok)
        throw new Error(
          `${method} ${path}: ${response.status} ${text.slice(0, 200)}`,
        );
      return { text, json: () => JSON.parse(text) };
    };
    const { accessToken } = (
      await api("POST", "/__control/token", undefined, { userName: "@ana" })
    ).json();
    const ids = [];
    let bodyBytes = 0;
    for (let s = 0; s < SCHEMAS; s++) {
      const { definition, layout } = largeSchema(s);
      const body = { name: `Grande ${s}`, definition, layout };
      bodyBytes = JSON.stringify(body).length;
      ids.push(
        (await api("POST", "/dataloader/schemas", accessToken, body)).json().id,
      );
    }
    await sleep(500);
    const before = memoryMiB(proc.pid);
    let answerBytes = 0;
    const afterRounds = [];
    for (let r = 0; r < rounds; r++) {
      const answers = await Promise.all(
        Array.from({ length: PARALLEL }, () =>
          api("GET", "/dataloader/schemas", accessToken),
        ),
      );
      answerBytes = answers[0].text.length;
      if (answers[0].json().schemas.length !== SCHEMAS)
        throw new Error("the list lost schemas");
      afterRounds.push(memoryMiB(proc.pid).rss);
    }
    await sleep(1000);
    const afterLists = memoryMiB(proc.pid);

    // Templates of the largest schema, produced with --memory and left finished.
    for (let t = 0; t < TEMPLATES; t++) {
      const { templateId } = (
        await api("POST", `/dataloader/schemas/${ids[0]}/template`, accessToken)
      ).json();
      for (;;) {
        const status = (
          await api("GET", `/dataloader/templates/${templateId}`, accessToken)
        ).json();
        if (status.status === "COMPLETED") break;
        if (status.status === "FAILED")
          throw new Error(`template FAILED: ${status.message}`);
        await sleep(50);
      }
    }
    await sleep(1000);
    const afterTemplates = memoryMiB(proc.pid);

    process.stderr.write(
      `bench: stand-in memory MB ${JSON.stringify({ before, afterRounds: afterRounds.map(Math.round), afterLists, afterTemplates })}\n`,
    );
    return [
      [
        `Stand-in memory, ${rounds} rounds of ${PARALLEL} parallel GET /dataloader/schemas, ${SCHEMAS} schemas of ` +
          `${TABLES} tables × ${COLUMNS} columns (${(bodyBytes / 1024).toFixed(0)} KB each, ${(answerBytes / 1048576).toFixed(1)} MB answer): ` +
          `RSS before → after (peak)`,
        `${mib(before.rss)} → ${mib(afterLists.rss)} (peak ${mib(afterLists.hwm)})`,
        "",
        `highest RSS after a round ${mib(Math.max(...afterRounds))}`,
        "bounded, given back",
      ],
      [
        `Stand-in memory with --memory, ${TEMPLATES} finished templates of one ${TABLES} × ${COLUMNS} schema: RSS after the lists → after the templates`,
        `${mib(afterLists.rss)} → ${mib(afterTemplates.rss)}`,
        "",
        "",
        "templates not kept in memory",
      ],
    ];
  } finally {
    await stop(proc);
  }
}

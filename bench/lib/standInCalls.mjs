// Calls to the stand-in's REST endpoints that several benchmarks share: a signed call, and
// loading a sales workbook through the upload path.
const XLSX_TYPE =
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

/** A signed call; answers the parsed body (null for 204) or throws with the status. */
export async function call(standIn, token, method, path, body) {
  const response = await fetch(`${standIn.baseUrl}${path}`, {
    method,
    headers: {
      Authorization: `Bearer ${token}`,
      "Content-Type": "application/json",
    },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(600_000),
  });
  if (!response.ok)
    throw new Error(
      `${method} ${path}: ${response.status} ${await response.text()}`,
    );
  return response.status === 204 ? null : response.json();
}

/**
 * Uploads workbook `bytes` as "Ventas.xlsx" and waits for its load. Make big workbooks
 * before starting the stand-in: writing one takes longer than an idle connection lives.
 */
export async function loadSales(standIn, token, bytes) {
  const query = new URLSearchParams({
    name: "Ventas.xlsx",
    size: String(bytes.length),
  });
  const { url, uploadId } = await call(
    standIn,
    token,
    "GET",
    `/docengine/url/presigned?${query}`,
  );
  const put = await fetch(url, {
    method: "PUT",
    headers: { "Content-Type": XLSX_TYPE },
    body: bytes,
  });
  if (put.status !== 200) throw new Error(`PUT answered ${put.status}`);
  for (;;) {
    const { status } = await call(
      standIn,
      token,
      "GET",
      `/docengine/uploads/${uploadId}/status`,
    );
    if (status === "COMPLETED") return;
    if (status === "FAILED" || status === "NEEDS_REVIEW")
      throw new Error(`the load ended ${status}`);
    await new Promise((done) => setTimeout(done, 200));
  }
}

// Loads workbooks for a user straight through the stand-in, the way the interface does
// (presigned PUT, then the upload's job), so a test starts from data already in place.
import assert from "node:assert/strict";

const XLSX_TYPE =
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

/** Loads `bytes` as the workbook `name` for `userName` and waits until its job completes. */
export async function loadWorkbook(standIn, userName, name, bytes) {
  const { baseUrl, control } = standIn;
  const { accessToken } = await control("POST", "/token", { userName });
  const auth = { Authorization: `Bearer ${accessToken}` };
  const query = new URLSearchParams({ name, size: String(bytes.length) });
  const presigned = await fetch(`${baseUrl}/docengine/url/presigned?${query}`, {
    headers: auth,
  });
  const { url, uploadId } = await presigned.json();
  const put = await fetch(url, {
    method: "PUT",
    headers: { "Content-Type": XLSX_TYPE },
    body: bytes,
  });
  assert.equal(put.status, 200);
  for (const deadline = Date.now() + 30_000; ;) {
    const response = await fetch(
      `${baseUrl}/docengine/uploads/${uploadId}/status`,
      {
        headers: auth,
      },
    );
    const { status } = await response.json();
    if (status === "COMPLETED") return accessToken;
    assert.ok(
      !["FAILED", "NEEDS_REVIEW"].includes(status) && Date.now() < deadline,
      status,
    );
    await new Promise((done) => setTimeout(done, 100));
  }
}

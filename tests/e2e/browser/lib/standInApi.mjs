// Direct calls to the stand-in's REST endpoints, for setting up what a test needs without
// going through screens that other tests cover.
import assert from "node:assert/strict";
import { DEMO_PASSWORD, standInUrl, control, uniqueName } from "./harness.mjs";

/** Signs in through the API and answers the access token and its tenant. */
export async function apiSignIn(userName, password = DEMO_PASSWORD) {
  const response = await fetch(`${standInUrl}/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ userName, password }),
  });
  const body = await response.json();
  assert.equal(response.status, 200, JSON.stringify(body));
  const token = body.sessionData.accessToken;
  const claims = JSON.parse(Buffer.from(token.split(".")[1], "base64url").toString());
  return { token, tenantId: String(claims.user_data.TenantID) };
}

/**
 * A new user of the demo tenant, made by its administrator, so that a test has a feed and
 * read marks of its own even though every test file shares one stand-in.
 */
export async function createUser(prefix, role = "USER") {
  const admin = await apiSignIn("@ana");
  const userName = uniqueName(prefix);
  const response = await fetch(`${standInUrl}/auth/superadmin/users`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${admin.token}` },
    body: JSON.stringify({ tenantId: admin.tenantId, userName, role, permissions: ["READ"] }),
  });
  const body = await response.json();
  assert.equal(response.status, 201, JSON.stringify(body));
  return { userName, password: body.password };
}

/** Adds notifications on the stand-in (their live events go out unless `publish` is false). */
export async function addNotifications(items) {
  return control("POST", "/notifications", { items });
}

/** The user's feed as the stand-in answers it. */
export async function feedOf(token, query = "") {
  const response = await fetch(`${standInUrl}/notifications${query}`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  assert.equal(response.status, 200);
  return response.json();
}

/** A user of a tenant of its own, whose loaded data no other test sees. */
export async function newTenantUser(prefix, role = "ADMIN") {
  const userName = uniqueName(prefix);
  const { tenantId } = await control("POST", "/tenants", {
    name: `Pruebas ${userName}`,
    users: [{ userName, role }],
  });
  return { userName, tenantId };
}

const XLSX_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

/**
 * Loads a workbook the way the interface does (presigned URL, PUT to the object store) and
 * waits for the job to end; answers its final status. For data a test needs beforehand.
 */
export async function loadThroughApi(userName, name, bytes) {
  const { accessToken } = await control("POST", "/token", { userName });
  const auth = { Authorization: `Bearer ${accessToken}` };
  const query = new URLSearchParams({ name, size: String(bytes.length) });
  const presigned = await fetch(`${standInUrl}/docengine/url/presigned?${query}`, {
    headers: auth,
  });
  assert.equal(presigned.status, 200);
  const { url, uploadId } = await presigned.json();
  const put = await fetch(url, {
    method: "PUT",
    headers: { "Content-Type": XLSX_TYPE },
    body: bytes,
  });
  assert.equal(put.status, 200);
  const deadline = Date.now() + 30_000;
  for (;;) {
    const response = await fetch(`${standInUrl}/docengine/uploads/${uploadId}/status`, {
      headers: auth,
    });
    const { status } = await response.json();
    if (["COMPLETED", "FAILED", "NEEDS_REVIEW"].includes(status)) return status;
    assert.ok(Date.now() < deadline, `the job of ${name} is still ${status}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

/** What the tenant of `userName` has loaded: entities with fields, row counts and links. */
export async function datasetsOf(userName) {
  return control("GET", `/datasets?userName=${encodeURIComponent(userName)}&limit=0`);
}

/**
 * A JSON caller of the stand-in signed as `userName` (a token made by the test controls):
 * `api(method, path, body)` answers the parsed body and fails the test on an error status.
 */
export async function apiAs(userName) {
  const { accessToken } = await control("POST", "/token", { userName });
  return async (method, path, body) => {
    const response = await fetch(`${standInUrl}${path}`, {
      method,
      headers: { Authorization: `Bearer ${accessToken}`, "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    assert.ok(response.ok, `${method} ${path}: ${response.status}`);
    return response.json();
  };
}

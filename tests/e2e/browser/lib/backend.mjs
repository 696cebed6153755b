// Direct calls to the stand-in's REST endpoints, for setting up what a test needs without
// going through screens that other tests cover.
import assert from "node:assert/strict";
import { DEMO_PASSWORD, backendUrl, control, uniqueName } from "./harness.mjs";

/** Signs in through the API and answers the access token and its tenant. */
export async function apiSignIn(userName, password = DEMO_PASSWORD) {
  const response = await fetch(`${backendUrl}/auth/login`, {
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
  const response = await fetch(`${backendUrl}/auth/superadmin/users`, {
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

/** The user's feed as the backend answers it. */
export async function feedOf(token, query = "") {
  const response = await fetch(`${backendUrl}/notifications${query}`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  assert.equal(response.status, 200);
  return response.json();
}

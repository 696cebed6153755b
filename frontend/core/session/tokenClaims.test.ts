import { describe, expect, it } from "vitest";
import { base64url } from "../testing/sessionFixtures";
import { readTokenClaims, tenantIdOf } from "./tokenClaims";

function token(claims: unknown): string {
  return `${base64url('{"alg":"HS256"}')}.${base64url(JSON.stringify(claims))}.sig`;
}

describe("readTokenClaims", () => {
  it.each([
    ["null", null, null],
    ["undefined", undefined, null],
    ["a token without a dot", "abc", null],
    ["a middle part that is not base64", "a.%%%.c", null],
    ["a middle part that is not JSON", `a.${base64url("not json")}.c`, null],
    ["a middle part that is not UTF-8", `a.${btoa("\xff\xfe{}")}.c`, null],
    ["claims without user_data", token({ sub: "u-1" }), null],
    ["user_data that is not an object", token({ user_data: "t-1" }), null],
    ["claims carrying a tenant", token({ user_data: { TenantID: "t-1" } }), { TenantID: "t-1" }],
    [
      "two parts only (no signature)",
      token({ user_data: { TenantID: 7 } })
        .split(".")
        .slice(0, 2)
        .join("."),
      { TenantID: 7 },
    ],
    [
      "base64url characters and missing padding",
      // "?>" and "~" encode to "-" and "_" in base64url, and the length needs padding.
      token({ user_data: { TenantID: "a?>b~~", Name: "José" } }),
      { TenantID: "a?>b~~", Name: "José" },
    ],
  ])("gives the claims of %s", (_label, input, expected) => {
    expect(readTokenClaims(input)).toEqual(expected);
  });

  it.each([
    ["a text tenant", token({ user_data: { TenantID: "tenant 1/ä" } }), "tenant 1/ä"],
    ["a numeric tenant", token({ user_data: { TenantID: 42 } }), "42"],
    ["no tenant", token({ user_data: {} }), ""],
    ["an unreadable token", "x.y.z", ""],
  ])("tenantIdOf %s", (_label, input, expected) => {
    expect(tenantIdOf(input)).toBe(expected);
  });
});

import { describe, expect, it } from "vitest";
import { DEFAULT_BACKEND_URL, resolveBackendUrl } from "./backendUrl";

describe("resolveBackendUrl", () => {
  it.each([
    ["unset", undefined],
    ["empty", ""],
    ["blank", "   \n"],
  ])("falls back to the local stand-in when the setting is %s", (_label, raw) => {
    expect(resolveBackendUrl(raw)).toBe("http://localhost:3000");
    expect(resolveBackendUrl(raw)).toBe(DEFAULT_BACKEND_URL);
  });

  it.each([
    ["https://api.virelant.example", "https://api.virelant.example"],
    ["https://api.virelant.example/", "https://api.virelant.example"],
    ["http://127.0.0.1:3000///", "http://127.0.0.1:3000"],
    ["  https://gw.example/v1/  ", "https://gw.example/v1"],
  ])("uses %j as base %j, without a trailing slash", (raw, expected) => {
    expect(resolveBackendUrl(raw)).toBe(expected);
  });

  it.each([
    ["a relative path", "/api", /absolute/],
    ["a bare host", "localhost:3000", /http or https/],
    ["another scheme", "ftp://files.example", /http or https/],
    ["a query", "https://api.example/?tenant=1", /query or fragment/],
    ["a fragment", "https://api.example/#x", /query or fragment/],
  ])("rejects %s", (_label, raw, message) => {
    expect(() => resolveBackendUrl(raw)).toThrow(message);
  });
});

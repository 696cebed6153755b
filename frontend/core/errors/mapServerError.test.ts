import { describe, expect, it } from "vitest";
import {
  AppError,
  ClientError,
  DomainError,
  LocalPersistenceError,
  UnexpectedError,
} from "./clientErrors";
import { mapServerError } from "./mapServerError";

type Kind = typeof AppError | typeof DomainError | typeof UnexpectedError;

describe("mapServerError", () => {
  it.each<[string, unknown, Kind, { title: string; message: string; status: number }]>([
    [
      "422 without a field",
      { status: 422, title: "Unprocessable", message: "Nombre inválido" },
      DomainError,
      { title: "Unprocessable", message: "Nombre inválido", status: 422 },
    ],
    [
      "404 blaming a field",
      { status: 404, title: "Not Found", message: "No existe", field: "email" },
      DomainError,
      { title: "Not Found", message: "No existe", status: 404 },
    ],
    [
      "404 without a field",
      { status: 404, title: "Not Found", message: "No existe" },
      AppError,
      { title: "Not Found", message: "No existe", status: 404 },
    ],
    [
      "404 with an empty field",
      { status: 404, title: "Not Found", message: "No existe", field: "" },
      AppError,
      { title: "Not Found", message: "No existe", status: 404 },
    ],
    [
      "400, the lower edge of client failures",
      { status: 400, title: "Bad Request", message: "x" },
      AppError,
      { title: "Bad Request", message: "x", status: 400 },
    ],
    [
      "499, the upper edge of client failures",
      { status: 499, title: "T", message: "x" },
      AppError,
      { title: "T", message: "x", status: 499 },
    ],
    [
      "503 whose body names another title",
      { status: 503, title: "Service Unavailable", message: "Mantenimiento" },
      UnexpectedError,
      { title: "Internal Server Error", message: "Mantenimiento", status: 503 },
    ],
    [
      "an empty object",
      {},
      UnexpectedError,
      { title: "Internal Server Error", message: "An unexpected error occurred", status: 500 },
    ],
    [
      "null fields, which take the defaults",
      { status: null, title: null, message: null, field: null },
      UnexpectedError,
      { title: "Internal Server Error", message: "An unexpected error occurred", status: 500 },
    ],
    [
      "an empty message, which is kept",
      { status: 409, title: "Conflict", message: "" },
      AppError,
      { title: "Conflict", message: "", status: 409 },
    ],
    [
      "a network failure without status",
      new TypeError("Failed to fetch"),
      UnexpectedError,
      { title: "Internal Server Error", message: "Failed to fetch", status: 500 },
    ],
    [
      "an error mapped before, which keeps its kind",
      new AppError("Unauthorized", "Sesión vencida", 401),
      AppError,
      { title: "Unauthorized", message: "Sesión vencida", status: 401 },
    ],
    [
      "a value that is not an object",
      "boom",
      UnexpectedError,
      { title: "Internal Server Error", message: "An unexpected error occurred", status: 500 },
    ],
  ])("maps %s", (_label, input, kind, expected) => {
    const error = mapServerError(input);
    expect(error).toBeInstanceOf(kind);
    expect(error).toBeInstanceOf(ClientError);
    expect(error).toBeInstanceOf(Error);
    expect({ title: error.title, message: error.message, status: error.status }).toEqual(expected);
    expect(error.name).toBe(kind.name);
  });

  it("keeps the blamed field on the domain error", () => {
    const error = mapServerError({ status: 400, message: "Ya existe", field: "userName" });
    expect(error).toBeInstanceOf(DomainError);
    expect((error as DomainError).field).toBe("userName");
  });
});

describe("error family", () => {
  it.each([
    ["UnexpectedError", () => new UnexpectedError(), UnexpectedError, "Internal Server Error"],
    [
      "LocalPersistenceError",
      () => new LocalPersistenceError(),
      LocalPersistenceError,
      "Local Persistence Error",
    ],
  ])("%s has its fixed title and defaults", (name, make, kind, title) => {
    const error = make();
    expect(error).toBeInstanceOf(kind);
    expect(error.name).toBe(name);
    expect(error.title).toBe(title);
    expect(error.status).toBe(500);
    expect(error.message).not.toBe("");
  });

  it("keeps type identity across asynchronous throws and catches", async () => {
    const failLater = async (): Promise<never> => {
      await Promise.resolve();
      throw new DomainError("Invalid", "Campo obligatorio", 422, "name");
    };
    const caught = await failLater().then(
      () => null,
      (error: unknown) => error,
    );
    expect(caught).toBeInstanceOf(DomainError);
    expect(caught).toBeInstanceOf(ClientError);
    expect(caught).not.toBeInstanceOf(AppError);

    await expect(
      (async () => {
        try {
          await failLater();
        } catch (error) {
          // A catch that rethrows a re-mapped value must still give the same kind.
          throw mapServerError(error);
        }
      })(),
    ).rejects.toBeInstanceOf(DomainError);
  });
});

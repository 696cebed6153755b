import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HostEventStreamBridge } from "./HostEventStreamBridge";
import { HostFileBridge } from "./HostFileBridge";
import { HostHttpBridge } from "./HostHttpBridge";
import { callHost, isHostAvailable, onHostEvent } from "./runtime";
import { TemplateFileSystem } from "./TemplateFileSystem";
import { installFakeWebshell, type FakeWebshell } from "../testing/fakeWebshell";

describe("outside the desktop host", () => {
  it("reports every bridge unavailable and fails or falls back as each promises", async () => {
    expect(isHostAvailable()).toBe(false);
    const files = new HostFileBridge();
    await expect(files.fileExists("/tmp/x.xlsx")).resolves.toBe(false);
    await expect(files.selectDirectory("Elegir")).rejects.toThrow(/SelectDirectory/);
    await expect(files.downloadFile({ url: "u", directory: "d", fileName: "f" })).rejects.toThrow(
      /DownloadFile/,
    );
    await expect(
      new HostHttpBridge().request({ method: "GET", url: "http://x/", headers: {}, body: "" }),
    ).rejects.toThrow(/HttpRequest/);
    expect(() => new HostEventStreamBridge("http://b").start("token")).toThrow(/SseHandler/);
    await expect(callHost("FileExists", "/x")).rejects.toThrow(Error);

    const callback = vi.fn();
    const unsubscribe = onHostEvent("sse:status", callback);
    expect(() => unsubscribe()).not.toThrow();
    expect(callback).not.toHaveBeenCalled();
  });
});

describe("inside the desktop host", () => {
  let shell: FakeWebshell;
  beforeEach(() => {
    shell = installFakeWebshell();
  });
  afterEach(() => {
    shell.uninstall();
  });

  it("calls operations of the App service by full name with the arguments in order", async () => {
    shell.handlers.set("virelant.App.DownloadFile", () => ({ path: "/d/f (1).xlsx", bytes: 12 }));
    const result = await new TemplateFileSystem().downloadFile("https://s/x", "/d", "f.xlsx");
    expect(result).toEqual({ path: "/d/f (1).xlsx", bytes: 12 });
    expect(shell.calls).toEqual([
      {
        name: "virelant.App.DownloadFile",
        args: [{ url: "https://s/x", directory: "/d", fileName: "f.xlsx" }],
      },
    ]);
  });

  it("rejects with the host's own message and does not map it", async () => {
    shell.handlers.set("virelant.App.HttpRequest", () => {
      throw new Error('http: unsupported scheme "ftp"');
    });
    const failure = await new HostHttpBridge()
      .request({ method: "GET", url: "ftp://x/", headers: {}, body: "" })
      .catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe('http: unsupported scheme "ftp"');
  });

  it.each([
    ["an empty text (cancelled)", "", null],
    ["only white space", " \t\n", null],
    ["a folder, surrounding spaces included", "  /home/ana/Plantillas ", "  /home/ana/Plantillas "],
  ])("selectDirectory of %s", async (_label, answer, expected) => {
    shell.handlers.set("virelant.App.SelectDirectory", () => answer);
    await expect(new TemplateFileSystem().selectDirectory("Carpeta")).resolves.toBe(expected);
    expect(shell.calls[0]?.args).toEqual(["Carpeta"]);
  });

  it("opens the stream with the token and the backend address, logging a failure", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const refusal = new Error("sse: already stopping");
    shell.handlers.set("virelant.App.SseHandler", () => {
      throw refusal;
    });
    const stream = new HostEventStreamBridge("https://api.example");
    expect(stream.start("tok-1")).toBeUndefined();
    expect(shell.calls).toEqual([
      { name: "virelant.App.SseHandler", args: ["tok-1", "https://api.example"] },
    ]);
    await vi.waitFor(() =>
      expect(warn).toHaveBeenCalledWith("[sse] no se pudo abrir el stream", refusal),
    );
  });

  it("passes on stream events and states only when their data is a text", () => {
    const stream = new HostEventStreamBridge("https://api.example");
    const states: string[] = [];
    const charts: string[] = [];
    const stopStates = stream.onStatus((s) => states.push(s));
    const stopCharts = stream.on("chart-generation", (d) => charts.push(d));

    shell.emit("sse:status", "connected");
    shell.emit("sse:status", { state: "connected" });
    shell.emit("sse:chart-generation", '{"JobID":"j1"}');
    shell.emit("sse:chart-generation", 42);
    shell.emit("sse:schema-proposal", '{"Status":"PROCESSING"}');
    stopStates();
    stopCharts();
    shell.emit("sse:status", "reconnecting");
    shell.emit("sse:chart-generation", '{"JobID":"j2"}');

    expect(states).toEqual(["connected"]);
    expect(charts).toEqual(['{"JobID":"j1"}']);
    expect(shell.listenerCount("sse:status")).toBe(0);
  });
});

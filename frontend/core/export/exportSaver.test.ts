import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeWebshell, type FakeWebshell } from "../testing/fakeWebshell";
import { EXPORT_DIRECTORY_KEY } from "./exportFolder";
import { ExportSaver, toBase64, type ExportFile } from "./exportSaver";

const FILE: ExportFile = {
  name: "Ventas por región.png",
  type: "image/png",
  bytes: new Uint8Array([1, 2, 250]),
};
const SELECT = "virelant.App.SelectDirectory";
const SAVE = "virelant.App.SaveExport";

describe("saving exports", () => {
  beforeEach(() => localStorage.clear());

  it("is an ordinary download in a plain browser", async () => {
    const download = vi.fn();
    await expect(new ExportSaver(undefined, download).save(FILE)).resolves.toEqual({
      kind: "download",
      name: FILE.name,
    });
    expect(download).toHaveBeenCalledWith(FILE);
  });

  it("encodes bytes as standard base64, however many there are", () => {
    const many = Uint8Array.from({ length: 100_000 }, (_, i) => i % 256);
    expect(atob(toBase64(many)).length).toBe(100_000);
    expect(toBase64(new Uint8Array([0xfb, 0xff]))).toBe("+/8=");
  });

  describe("in the desktop host", () => {
    let shell: FakeWebshell;
    beforeEach(() => {
      shell = installFakeWebshell();
      shell.handlers.set(SAVE, (request) => {
        const { directory, fileName } = request as { directory: string; fileName: string };
        return { path: `${directory}/${fileName}`, bytes: 3 };
      });
    });
    afterEach(() => shell.uninstall());

    const saves = () => shell.calls.filter((c) => c.name === SAVE).map((c) => c.args[0]);
    const asks = () => shell.calls.filter((c) => c.name === SELECT).length;

    it("asks for a folder on the first export only, and remembers it", async () => {
      shell.handlers.set(SELECT, () => "/home/ana/Informes");
      const saver = new ExportSaver();
      await expect(saver.save(FILE)).resolves.toEqual({
        kind: "folder",
        path: "/home/ana/Informes/Ventas por región.png",
        folder: "/home/ana/Informes",
      });
      await saver.save(FILE);
      expect(asks()).toBe(1);
      expect(localStorage.getItem(EXPORT_DIRECTORY_KEY)).toBe("/home/ana/Informes");
      expect(saves()).toEqual([
        { directory: "/home/ana/Informes", fileName: FILE.name, data: "AQL6" },
        { directory: "/home/ana/Informes", fileName: FILE.name, data: "AQL6" },
      ]);
    });

    it("saves nothing when the user cancels the chooser", async () => {
      shell.handlers.set(SELECT, () => "");
      await expect(new ExportSaver().save(FILE)).resolves.toBeNull();
      expect(saves()).toEqual([]);
      expect(localStorage.getItem(EXPORT_DIRECTORY_KEY)).toBeNull();
    });

    it.each([
      ['export: directory "/x" is not accessible: stat /x: no such file or directory', null],
      ['export: "/x" is not a directory', null],
      ["export: the file is larger than 67108864 bytes", "/x"],
    ])("on %j forgets the folder only when it is unusable", async (message, kept) => {
      localStorage.setItem(EXPORT_DIRECTORY_KEY, "/x");
      shell.handlers.set(SAVE, () => {
        throw new Error(message);
      });
      await expect(new ExportSaver().save(FILE)).rejects.toThrow(message);
      expect(localStorage.getItem(EXPORT_DIRECTORY_KEY)).toBe(kept);
    });
  });
});

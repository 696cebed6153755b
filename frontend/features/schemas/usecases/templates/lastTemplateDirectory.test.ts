import { describe, expect, it } from "vitest";
import {
  LAST_TEMPLATE_DIRECTORY_KEY,
  readLastTemplateDirectory,
  writeLastTemplateDirectory,
} from "./lastTemplateDirectory";

const broken = {
  getItem: () => {
    throw new Error("SecurityError");
  },
  setItem: () => {
    throw new Error("QuotaExceededError");
  },
};

describe("the last template folder", () => {
  it("is kept as plain text under its key in the page's local storage", () => {
    window.localStorage.clear();
    expect(readLastTemplateDirectory()).toBe("");
    writeLastTemplateDirectory("/home/ana/Plantillas");
    expect(window.localStorage.getItem(LAST_TEMPLATE_DIRECTORY_KEY)).toBe("/home/ana/Plantillas");
    expect(readLastTemplateDirectory()).toBe("/home/ana/Plantillas");
    expect(LAST_TEMPLATE_DIRECTORY_KEY).toBe("sarnova.excelTemplate.lastDirectory");
  });

  it("reads as empty and drops the write when storage fails", () => {
    expect(readLastTemplateDirectory(broken)).toBe("");
    expect(() => writeLastTemplateDirectory("/tmp", broken)).not.toThrow();
  });
});

// The shell against the stand-in: the route guard, the section routes and the title bar.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { appUrl, browserForFile, screenshot, signInThroughForm } from "./lib/harness.mjs";

const openPage = browserForFile();

const pathOf = (page) => new URL(page.url()).pathname;

/** Paths the main frame showed, in order, from now on. */
function recordPaths(page) {
  const paths = [];
  page.on("framenavigated", (frame) => {
    if (frame === page.mainFrame()) paths.push(new URL(frame.url()).pathname);
  });
  return paths;
}

async function signedIn(userName = "@luis") {
  const opened = await openPage();
  await signInThroughForm(opened.page, userName);
  await opened.page.waitForURL(`${appUrl}/dashboards`);
  await opened.page.getByRole("navigation", { name: "Secciones" }).waitFor();
  return opened;
}

function activeLinks(page) {
  return page
    .getByRole("navigation", { name: "Secciones" })
    .locator('a[aria-current="page"]')
    .allTextContents();
}

describe("route guard", () => {
  // Every guarded kind of path: a section's landing page, a page below a section, the
  // account page.
  for (const path of ["/dashboards", "/studio", "/loader/design", "/account"]) {
    test(`a visitor without a session who opens ${path} is sent to the start`, async () => {
      const { context, page } = await openPage();
      try {
        await page.goto(`${appUrl}${path}`);
        await page.getByRole("heading", { name: "Inicia sesión en Virelant" }).waitFor();
        assert.equal(pathOf(page), "/");
      } finally {
        await context.close();
      }
    });
  }

  test("a signed-in user whose role is not admitted lands on the unauthorized page, and stays there", async () => {
    const { context, page } = await openPage();
    try {
      await signInThroughForm(page, "@invitado");
      await page.waitForURL(`${appUrl}/unauthorized`);
      await page.locator('[data-page="unauthorized"]').waitFor();
      await page.goto(`${appUrl}/studio`);
      await page.waitForURL(`${appUrl}/unauthorized`);
      assert.equal(await page.getByRole("navigation", { name: "Secciones" }).count(), 0);
    } finally {
      await context.close();
    }
  });
});

describe("sections", () => {
  test("/loader lands on /loader/load-file in place of itself", async () => {
    const { context, page } = await signedIn();
    try {
      const before = await page.evaluate(() => history.length);
      await page.goto(`${appUrl}/loader`);
      await page.waitForURL(`${appUrl}/loader/load-file`);
      await page.getByRole("heading", { name: "Sube tus documentos" }).waitFor();
      // Opening /loader added one entry, which the redirect replaced: back is the start.
      assert.equal(await page.evaluate(() => history.length), before + 1);
      await page.goBack();
      await page.waitForURL(`${appUrl}/dashboards`);
    } finally {
      await context.close();
    }
  });

  test("/dashboards shows its list without a redirect", async () => {
    const { context, page } = await signedIn();
    try {
      const paths = recordPaths(page);
      await page.goto(`${appUrl}/dashboards`);
      await page.getByRole("heading", { name: "Mis tableros" }).waitFor();
      assert.deepEqual(paths, ["/dashboards"]);
      assert.deepEqual(await activeLinks(page), ["Tableros"]);
    } finally {
      await context.close();
    }
  });

  test("a path below /studio is not a section and shows the not-found page", async () => {
    const { context, page } = await signedIn();
    try {
      await page.goto(`${appUrl}/studio/x`);
      await page.locator('[data-page="not-found"]').waitFor();
      assert.equal(pathOf(page), "/studio/x");
      assert.equal(await page.getByRole("navigation", { name: "Secciones" }).count(), 0);
    } finally {
      await context.close();
    }
  });

  test("the links keep their order and the active one follows the path", async () => {
    const { context, page, errors } = await signedIn();
    try {
      const nav = page.getByRole("navigation", { name: "Secciones" });
      assert.deepEqual(await nav.getByRole("link").allTextContents(), [
        "Tableros",
        "Studio",
        "Cargar",
        "Mi Cuenta",
      ]);
      await nav.getByRole("link", { name: "Cargar" }).click();
      await page.waitForURL(`${appUrl}/loader/load-file`);
      await page.goto(`${appUrl}/loader/design`);
      await page.getByRole("heading", { name: "Mis schemas" }).waitFor();
      assert.deepEqual(await activeLinks(page), ["Cargar"]);

      await nav.getByRole("link", { name: "Studio" }).click();
      await page.getByRole("heading", { name: "Studio" }).waitFor();
      assert.deepEqual(await activeLinks(page), ["Studio"]);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});

describe("title bar", () => {
  test("is a 44-pixel black bar with the accent on the active link, and no window buttons in a browser", async () => {
    const { context, page } = await signedIn("@ana");
    try {
      const bar = page.getByRole("banner");
      const look = await bar.evaluate((header) => {
        // Colours may be given in any CSS space; a canvas pixel gives them as 8-bit RGBA.
        const rgba = (color) => {
          const context = document.createElement("canvas").getContext("2d");
          context.fillStyle = color;
          context.fillRect(0, 0, 1, 1);
          return [...context.getImageData(0, 0, 1, 1).data].join(",");
        };
        const style = getComputedStyle(header);
        const link = header.querySelector('a[aria-current="page"]');
        const underline = link?.querySelector("span");
        return {
          height: header.getBoundingClientRect().height,
          background: style.backgroundColor,
          border: `${style.borderBottomWidth} ${rgba(style.borderBottomColor)}`,
          drag: style.getPropertyValue("--webshell-drag").trim(),
          linkColor: link && getComputedStyle(link).color,
          underline: underline && getComputedStyle(underline).backgroundColor,
          logo: header.querySelector("img")?.getBoundingClientRect().height,
        };
      });
      assert.deepEqual(look, {
        height: 44,
        background: "rgb(0, 0, 0)",
        border: "1px 255,255,255,26",
        drag: "drag",
        linkColor: "rgb(197, 244, 4)",
        underline: "rgb(197, 244, 4)",
        logo: 24,
      });
      assert.equal(await page.getByRole("button", { name: "Cerrar" }).count(), 0);
      await screenshot(page, "title-bar-signed-in");
    } finally {
      await context.close();
    }
  });
});

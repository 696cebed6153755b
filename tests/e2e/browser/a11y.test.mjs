// Accessibility of the main pages: axe finds no WCAG 2.x A or AA violation.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { repoRoot } from "./lib/deps.mjs";
import { addNotifications, createUser, loadThroughApi, newTenantUser } from "./lib/standInApi.mjs";
import { appUrl, browserForFile, signInThroughForm } from "./lib/harness.mjs";
import { assertNoViolations } from "./lib/axe.mjs";

const openPage = browserForFile();

describe("accessibility", () => {
  test("the sign-in page, empty and with its error messages", async () => {
    const { context, page } = await openPage({
      reducedMotion: "reduce",
    });
    try {
      await page.goto(`${appUrl}/`);
      await page.getByRole("heading", { name: "Inicia sesión en Virelant" }).waitFor();
      await assertNoViolations(page, "the empty sign-in form");

      await page.getByRole("button", { name: "Enviar credenciales" }).click();
      await page.getByText("La contraseña es obligatoria").waitFor();
      await assertNoViolations(page, "the sign-in form with required-field messages");

      await signInThroughForm(page, "@ana", "wrong-password");
      await page.getByRole("alert").waitFor();
      await assertNoViolations(page, "the sign-in form with the stand-in's message");
    } finally {
      await context.close();
    }
  });

  test("the account page of an administrator, with and without the create dialog", async () => {
    const { context, page } = await openPage({
      reducedMotion: "reduce",
    });
    try {
      await signInThroughForm(page, "@ana");
      await page.waitForURL(`${appUrl}/dashboards`);
      await page.goto(`${appUrl}/account`);
      await page.getByRole("cell", { name: "@luis", exact: true }).waitFor();
      await assertNoViolations(page, "the account page");

      await page.getByRole("button", { name: "Crear usuario" }).click();
      const dialog = page.getByRole("dialog", { name: "Crear usuario" });
      await dialog.getByRole("button", { name: "Permisos" }).click();
      await page.getByRole("option", { name: "READ" }).click();
      await assertNoViolations(page, "the create-user dialog");
    } finally {
      await context.close();
    }
  });

  test("the signed-in title bar with the notifications panel open", async () => {
    const user = await createUser("a11y");
    await addNotifications(
      ["NEEDS_REVIEW", "COMPLETED", "PROCESSING"].map((status, i) => ({
        userName: user.userName,
        type: "ingestion",
        status,
        title: `Carga ${i + 1}`,
        message: "Ventas_2024.xlsx",
        resourceId: `a11y-${i}`,
        updatedAt: new Date(Date.now() - (i + 1) * 3_600_000).toISOString(),
        publish: false,
      })),
    );
    const { context, page } = await openPage({ reducedMotion: "reduce" });
    try {
      await signInThroughForm(page, user.userName, user.password);
      await page.waitForURL(`${appUrl}/dashboards`);
      await page.getByLabel("Notificaciones (3 sin leer)").click();
      await page
        .getByRole("dialog", { name: "Notificaciones" })
        .getByRole("listitem")
        .first()
        .waitFor();
      await assertNoViolations(page, "the notifications panel");
    } finally {
      await context.close();
    }
  });

  test("the upload page with a review and a link waiting, and a refused file", async () => {
    const { userName } = await newTenantUser("a11y-carga");
    const fixture = (name) => join(repoRoot, "tests/e2e/fixtures", name);
    for (const name of ["Ventas_2024-03.xlsx", "Clientes.xlsx", "Ventas_2024-04.xlsx"]) {
      await loadThroughApi(userName, name, readFileSync(fixture(name)));
    }
    const { context, page } = await openPage({ reducedMotion: "reduce" });
    try {
      await signInThroughForm(page, userName);
      await page.waitForURL(`${appUrl}/dashboards`);
      await page.goto(`${appUrl}/loader/load-file`);
      await page.getByRole("article", { name: "Revisión de Ventas_2024-04.xlsx" }).waitFor();
      await page.getByRole("article", { name: /^Vínculo / }).waitFor();
      await assertNoViolations(page, "the upload page with its panels");

      await page.getByTestId("file-input").setInputFiles({
        name: "notas.txt",
        mimeType: "text/plain",
        buffer: Buffer.from("hola"),
      });
      await page.getByRole("alert").waitFor();
      await assertNoViolations(page, "the upload page with a refused file");
    } finally {
      await context.close();
    }
  });
});

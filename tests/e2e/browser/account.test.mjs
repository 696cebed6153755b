// The account page against the stand-in: profile, tenant user administration, sign-out.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import {
  appUrl,
  browserForFile,
  screenshot,
  signInThroughForm,
  storageOf,
  uniqueName,
} from "./lib/harness.mjs";

const openPage = browserForFile();

async function openAccount(page, userName) {
  await signInThroughForm(page, userName);
  await page.waitForURL(`${appUrl}/dashboards`);
  await page.getByRole("link", { name: "Mi Cuenta" }).click();
  await page.waitForURL(`${appUrl}/account`);
  await page.getByRole("heading", { name: "Mi cuenta" }).waitFor();
}

function row(page, userName) {
  return page
    .getByRole("row")
    .filter({ has: page.getByRole("cell", { name: userName, exact: true }) });
}

async function choose(dialog, label, option) {
  await dialog.getByRole("button", { name: label }).click();
  await dialog.page().getByRole("option", { name: option, exact: true }).click();
}

describe("account page", () => {
  test("an administrator creates a user, sees its password, and edits its role", async () => {
    const { context, page, errors } = await openPage();
    const name = uniqueName("e2e");
    try {
      await openAccount(page, "@ana");
      await row(page, "@luis").waitFor();
      const headers = await page.getByRole("columnheader").allTextContents();
      assert.deepEqual(headers, ["Usuario", "Rol", "Permisos", "Acciones"]);
      const claims = JSON.parse(
        Buffer.from((await storageOf(page)).access_token.split(".")[1], "base64url").toString(),
      );
      await page.getByText(String(claims.user_data.TenantID), { exact: true }).waitFor();
      await screenshot(page, "account-admin");

      await page.getByRole("button", { name: "Crear usuario" }).click();
      const create = page.getByRole("dialog", { name: "Crear usuario" });
      await create.getByPlaceholder("Usuario").fill(name);
      await choose(create, "Permisos", "READ");
      await choose(create, "Permisos", "UPDATE");
      await screenshot(page, "account-create-user");
      await create.getByRole("button", { name: "Crear", exact: true }).click();

      const shown = page.getByRole("dialog", { name: "Contraseña generada" });
      await shown.waitFor();
      const password = (await shown.getByTestId("generated-password").textContent())?.trim();
      assert.ok(password && password.length >= 8, `a generated password: ${password}`);
      await row(page, name).waitFor();
      assert.deepEqual(await row(page, name).getByRole("cell").allTextContents(), [
        name,
        "USER",
        "READ, UPDATE",
        "Editar",
      ]);
      await shown.getByRole("button", { name: "Cerrar" }).click();
      await shown.waitFor({ state: "detached" });

      await row(page, name)
        .getByRole("button", { name: /Editar/ })
        .click();
      const edit = page.getByRole("dialog", { name: "Editar usuario" });
      await choose(edit, "Rol", "ADMIN");
      await edit.getByRole("button", { name: "Guardar" }).click();
      await edit.waitFor({ state: "detached" });
      await row(page, name).getByRole("cell", { name: "ADMIN", exact: true }).waitFor();
      assert.deepEqual(errors, []);

      // The generated password really opens the new account, now an administrator.
      const other = await openPage();
      try {
        await signInThroughForm(other.page, name, password);
        await other.page.waitForURL(`${appUrl}/dashboards`);
        const session = JSON.parse((await storageOf(other.page)).session_data);
        assert.equal(session.user.role, "@admin");
      } finally {
        await other.context.close();
      }
    } finally {
      await context.close();
    }
  });

  test("a user sees the profile but no actions column and no create button", async () => {
    const { context, page } = await openPage();
    try {
      await openAccount(page, "@luis");
      await page.getByText("@user", { exact: true }).first().waitFor();
      const headers = await page.getByRole("columnheader").allTextContents();
      assert.deepEqual(headers, ["Usuario", "Rol", "Permisos"]);
      assert.equal(await page.getByRole("button", { name: "Crear usuario" }).count(), 0);
      await screenshot(page, "account-user");
    } finally {
      await context.close();
    }
  });

  test("signing out clears the session and returns to the start", async () => {
    const { context, page } = await openPage();
    try {
      const requests = [];
      await openAccount(page, "@luis");
      page.on("request", (request) => requests.push(request.url()));
      await page.getByRole("button", { name: "Cerrar sesión" }).click();
      await page.getByRole("heading", { name: "Inicia sesión en Virelant" }).waitFor();
      assert.equal(new URL(page.url()).pathname, "/");
      assert.deepEqual(await storageOf(page), {});
      assert.deepEqual(
        requests.filter((url) => !url.startsWith(appUrl)),
        [],
        "signing out sends nothing to the stand-in",
      );
    } finally {
      await context.close();
    }
  });
});

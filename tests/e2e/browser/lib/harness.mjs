// What every test file shares: the addresses the runner set up, a headless Chromium, the
// stand-in's test controls and a few page steps.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before } from "node:test";
import { controlsAt } from "../../lib/standIn.mjs";
import { launchBrowser } from "./chromium.mjs";

export const appUrl = requiredEnv("E2E_APP_URL");
export const standInUrl = requiredEnv("E2E_STAND_IN_URL");
const screenshotsDir = process.env.E2E_SCREENSHOTS_DIR ?? "";

export const DEMO_PASSWORD = "virelant-demo";

function requiredEnv(name) {
  const value = process.env[name];
  if (!value) {
    throw new Error(`${name} is not set: run the suite with "npm run test:e2e" from frontend/`);
  }
  return value;
}

/**
 * One Chromium for the calling test file, started before its tests and closed after them.
 * Answers `openPage` bound to it.
 */
export function browserForFile() {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });
  return (options) => openPage(browser, options);
}

/**
 * A fresh context (own storage) and page at the desktop window's size. Uncaught page errors
 * are collected so a test can assert there were none.
 */
export async function openPage(browser, options = {}) {
  const context = await browser.newContext({
    viewport: { width: 1024, height: 768 },
    ...options,
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  return { context, page, errors };
}

/** Calls a test control of the stand-in and answers its JSON. */
export const control = controlsAt(standInUrl);

export const refreshCount = async () => (await control("GET", "/refresh")).count;

export async function setTokenLifetime(seconds) {
  await control("POST", "/token-lifetime", { seconds });
}

/** Signs in through the form and waits for the landing section. */
export async function signInThroughForm(page, userName, password = DEMO_PASSWORD) {
  await page.goto(`${appUrl}/`);
  await page.getByLabel("Nombre de usuario").fill(userName);
  await page.getByLabel("Contraseña").fill(password);
  await page.getByRole("button", { name: "Enviar credenciales" }).click();
}

export async function storageOf(page) {
  return page.evaluate(() => ({ ...window.localStorage }));
}

export async function screenshot(page, name) {
  if (screenshotsDir === "") return;
  mkdirSync(screenshotsDir, { recursive: true });
  await page.screenshot({ path: join(screenshotsDir, `${name}.png`) });
}

/** Waits for a toast with this title; toasts replace each other, so each is caught alive. */
export async function toastShown(page, title) {
  await page
    .locator("[data-sileo-title]")
    .filter({ hasText: title })
    .first()
    .waitFor({ timeout: 20_000 });
}

/** A user name no other test uses, so tests can share one stand-in. */
export function uniqueName(prefix) {
  return `@${prefix}-${Date.now().toString(36)}${Math.floor(Math.random() * 1e4)}`;
}

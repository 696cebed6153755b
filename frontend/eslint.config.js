import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import { defineConfig, globalIgnores } from "eslint/config";
import globals from "globals";
import tseslint from "typescript-eslint";
import { featureBoundaries } from "./eslint/featureBoundaries.js";

// Files allowed to call the browser's fetch directly. Everything else goes through the API
// client, which adds credentials, refresh and the desktop host's transport.
const fetchAllowed = ["core/api/browserFetch.ts", "features/loader/api/BucketHttpService.ts"];

const fetchMessage = "Use the API client; only its browser transport and the uploader call fetch.";

export default defineConfig([
  globalIgnores(["dist/", "coverage/", "test-results/"]),
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    extends: [reactHooks.configs.flat["recommended-latest"]],
    languageOptions: { globals: globals.browser },
  },
  {
    files: ["**/*.{ts,tsx}"],
    plugins: { virelant: { rules: { "feature-boundaries": featureBoundaries } } },
    rules: { "virelant/feature-boundaries": "error" },
  },
  {
    files: ["**/*.{js,mjs}", "*.config.ts"],
    languageOptions: { globals: globals.node },
  },
  {
    rules: {
      "no-restricted-globals": ["error", { name: "fetch", message: fetchMessage }],
      "no-restricted-properties": [
        "error",
        ...["window", "globalThis", "self"].map((object) => ({
          object,
          property: "fetch",
          message: fetchMessage,
        })),
      ],
    },
  },
  ...(fetchAllowed.length > 0
    ? [
        {
          files: fetchAllowed,
          rules: { "no-restricted-globals": "off", "no-restricted-properties": "off" },
        },
      ]
    : []),
]);

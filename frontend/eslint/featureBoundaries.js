import fs from "node:fs";
import path from "node:path";

// The interface's layers, by folder. The shared core imports nothing of ours but itself; a
// feature (a folder of features/) imports the core and its own files; the app wiring (src)
// composes them. The features are whatever folders features/ holds: adding a feature is
// adding its folder, and no list names them (tsconfig, vitest and the style sheet take
// features/ whole).

const CORE = "core";
const APP = "src";
const FEATURES = "features";

/** The feature folders, as they are on disk. */
export function featureNames(projectRoot) {
  return fs
    .readdirSync(path.join(projectRoot, FEATURES), { withFileTypes: true })
    .filter((entry) => entry.isDirectory())
    .map((entry) => entry.name)
    .sort();
}

/**
 * The layer of a path inside the project: "core", "src", "features/<name>", or null outside
 * the layered sources. A file directly in features/ belongs to no feature: it is its own
 * layer, which nothing may import.
 */
export function layerOf(projectRoot, features, file) {
  const relative = path.relative(projectRoot, file);
  if (relative.startsWith("..") || path.isAbsolute(relative)) {
    return null;
  }
  const [top, feature] = relative.split(path.sep);
  if (top === CORE || top === APP) {
    return top;
  }
  if (top === FEATURES) {
    return features.includes(feature) ? `${FEATURES}/${feature}` : FEATURES;
  }
  return null;
}

function isFeature(layer) {
  return layer.startsWith(`${FEATURES}/`);
}

function allowed(from, to) {
  if (from === to || to === CORE) {
    return true;
  }
  return from === APP && isFeature(to);
}

function describe(layer) {
  if (layer === CORE) return "the core";
  if (layer === APP) return "the app wiring (src)";
  if (isFeature(layer)) return `"${layer.slice(FEATURES.length + 1)}"`;
  return "features/ itself (a file outside any feature)";
}

/** Flags relative imports that cross the layers the wrong way. */
export const featureBoundaries = {
  meta: {
    type: "problem",
    docs: {
      description: "core imports only core; a feature imports core and itself; src composes",
    },
    schema: [],
  },
  create(context) {
    const root = context.cwd;
    const features = featureNames(root);
    const from = layerOf(root, features, context.filename);
    if (from === null) {
      return {};
    }
    function check(node, source) {
      if (typeof source !== "string" || !source.startsWith(".")) {
        return;
      }
      const to = layerOf(root, features, path.resolve(path.dirname(context.filename), source));
      if (to !== null && !allowed(from, to)) {
        context.report({
          node,
          message: `${describe(from)} may not import from ${describe(to)} ("${source}"). Shared code belongs in core; features meet only in src.`,
        });
      }
    }
    return {
      ImportDeclaration: (node) => check(node, node.source.value),
      ExportNamedDeclaration: (node) => node.source && check(node, node.source.value),
      ExportAllDeclaration: (node) => check(node, node.source.value),
      ImportExpression: (node) => node.source.type === "Literal" && check(node, node.source.value),
    };
  },
};

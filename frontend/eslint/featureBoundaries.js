import path from "node:path";

// The interface's layers, by top-level folder. The shared core imports nothing of ours but
// itself; a feature imports the core and its own files; the app wiring (src) composes them.
// Adding a feature means adding its folder name here.
export const FEATURES = [
  "shell",
  "account",
  "notifications",
  "loader",
  "schemas",
  "dashboards",
  "studio",
];

const CORE = "core";
const APP = "src";

/** The top-level folder of a path inside the project, or null outside the layered sources. */
function layerOf(projectRoot, file) {
  const relative = path.relative(projectRoot, file);
  if (relative.startsWith("..") || path.isAbsolute(relative)) {
    return null;
  }
  const [top] = relative.split(path.sep);
  return top === CORE || top === APP || FEATURES.includes(top) ? top : null;
}

function allowed(from, to) {
  if (from === to || to === CORE) {
    return true;
  }
  return from === APP && FEATURES.includes(to);
}

function describe(layer) {
  return layer === CORE ? "the core" : layer === APP ? "the app wiring (src)" : `"${layer}"`;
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
    const from = layerOf(root, context.filename);
    if (from === null) {
      return {};
    }
    function check(node, source) {
      if (typeof source !== "string" || !source.startsWith(".")) {
        return;
      }
      const to = layerOf(root, path.resolve(path.dirname(context.filename), source));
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

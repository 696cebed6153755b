import { Navigate, type RouteObject } from "react-router";
import type { Section } from "./sections";

/**
 * One route per section. A section with children whose paths are all non-empty gets, first,
 * an index route that goes on to its first child, replacing the history entry; a child with
 * an empty path is the section's index screen instead.
 */
export function sectionRoutes(sections: readonly Section[]): RouteObject[] {
  return sections.map((section) => {
    const children = section.children ?? [];
    const routes: RouteObject[] = [];
    const first = children[0];
    if (first !== undefined && children.every((child) => child.path !== "")) {
      routes.push({
        index: true,
        element: <Navigate to={`${section.path}/${first.path}`} replace />,
      });
    }
    for (const child of children) {
      const element = <child.component />;
      routes.push(child.path === "" ? { index: true, element } : { path: child.path, element });
    }
    const Screen = section.component;
    return routes.length > 0
      ? { path: section.path, element: <Screen />, children: routes }
      : { path: section.path, element: <Screen /> };
  });
}

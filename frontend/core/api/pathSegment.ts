/**
 * An identifier as one segment of a request path, percent-encoded as a URI component, so
 * that one holding "/" or "?" cannot reach another endpoint.
 */
export function pathSegment(value: string | number): string {
  return encodeURIComponent(String(value));
}

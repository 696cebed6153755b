/** Where the route guard sends a user whose role is not admitted; intentionally empty. */
export function UnauthorizedPage() {
  return <div data-page="unauthorized" className="h-full" />;
}

/** Any unknown path; intentionally empty. */
export function NotFoundPage() {
  return <div data-page="not-found" className="h-full" />;
}

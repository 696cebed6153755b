/** Stands in for the dashboards section until it exists, so signing in has somewhere to land. */
export function DashboardsPlaceholder() {
  return (
    <div className="mx-auto w-full max-w-5xl px-8 py-10">
      <h1 className="text-2xl font-semibold tracking-tight text-white">Mis tableros</h1>
    </div>
  );
}

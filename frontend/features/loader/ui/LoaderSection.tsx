import { Outlet } from "react-router";
import { LoaderRail } from "./LoaderRail";

/** The loader section: the rail and, beside it, the page the router chose for the path. */
export function LoaderSection() {
  return (
    <div className="relative min-h-full bg-black">
      <LoaderRail />
      <div className="min-h-full pl-16">
        <Outlet />
      </div>
    </div>
  );
}

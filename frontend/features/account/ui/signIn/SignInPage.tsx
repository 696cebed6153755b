import { useState } from "react";
import { Navigate } from "react-router";
import { hasStoredCredentials } from "../../domain/storedCredentials";
import { FlowingLinesBackground } from "./FlowingLinesBackground";
import { SignInForm } from "./SignInForm";

/**
 * The sign-in page at "/". Anyone with stored credentials goes straight on to the sections,
 * where the route guard revalidates them; storage is read synchronously, so the form never
 * flashes for a signed-in user.
 */
export function SignInPage() {
  const [signedInBefore] = useState(() => hasStoredCredentials());
  if (signedInBefore) {
    return <Navigate to="/dashboards" replace />;
  }

  return (
    <div className="relative isolate h-full w-full overflow-hidden bg-black">
      <FlowingLinesBackground className="absolute inset-0" />
      <div
        aria-hidden="true"
        className="pointer-events-none absolute inset-0 bg-[radial-gradient(ellipse_at_center,rgba(0,0,0,0.55)_0%,rgba(0,0,0,0.2)_45%,transparent_75%)]"
      />
      <div
        aria-hidden="true"
        className="pointer-events-none absolute inset-x-0 bottom-[4%] flex justify-center select-none"
      >
        <span className="bg-gradient-to-b from-white via-white/60 to-black bg-clip-text text-[15vw] leading-none font-bold tracking-[-0.06em] text-transparent">
          Virelant
        </span>
      </div>
      <div className="relative flex h-full items-center justify-center p-6">
        <div className="w-1/2 max-w-md min-w-[19rem] rounded-2xl border border-white/10 bg-black/55 p-8 shadow-2xl shadow-black/60 backdrop-blur-xl">
          <SignInForm />
        </div>
      </div>
    </div>
  );
}

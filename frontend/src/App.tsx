import { TitleBar } from "../shell/ui/TitleBar";
import logoMark from "./assets/virelant-logo-mark.png";

export function App() {
  return (
    <div className="flex h-full flex-col bg-black text-zinc-300">
      <TitleBar logoSrc={logoMark} />
      <main className="min-h-0 flex-1" />
    </div>
  );
}

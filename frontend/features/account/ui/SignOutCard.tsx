import { LogOut } from "lucide-react";
import { Button } from "../../../core/controls/Button";
import { Card } from "./Card";

interface SignOutCardProps {
  onSignOut: () => void;
}

export function SignOutCard({ onSignOut }: SignOutCardProps) {
  return (
    <Card
      title="Cerrar sesión"
      titleId="account-sign-out"
      description="Finaliza tu sesión actual y vuelve a la pantalla de inicio."
      className="flex flex-col justify-between gap-6"
    >
      <Button onClick={onSignOut} className="self-start">
        <LogOut aria-hidden="true" className="size-4" />
        Cerrar sesión
      </Button>
    </Card>
  );
}

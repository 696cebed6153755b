import { zodResolver } from "@hookform/resolvers/zod";
import { useStore } from "jotai";
import { useId, useState } from "react";
import { useForm } from "react-hook-form";
import { useNavigate } from "react-router";
import { signIn } from "../../../../core/session";
import { signInSchema, type SignInValues } from "../../domain/signInSchema";
import { useExecutors } from "../../../../core/registry";
import type { AccountExecutors } from "../../usecases/accountExecutors";

const FALLBACK_ERROR = "Ocurrió un error inesperado";

function messageOf(error: unknown): string {
  const message = error instanceof Error ? error.message : "";
  return message.trim() === "" ? FALLBACK_ERROR : message;
}

const inputClass =
  "h-11 w-full rounded-lg border border-white/10 bg-black/50 px-3.5 text-sm text-white transition-colors placeholder:text-zinc-500 hover:border-white/20 focus:border-accent/70 focus:ring-2 focus:ring-accent/20 focus:outline-none aria-invalid:border-red-500/70";

export function SignInForm() {
  const actions = useExecutors<Pick<AccountExecutors, "authActions">>().authActions;
  const navigate = useNavigate();
  const store = useStore();
  const ids = useId();
  const [failure, setFailure] = useState<string | null>(null);
  const {
    register,
    handleSubmit,
    formState: { errors, isSubmitting },
  } = useForm<SignInValues>({
    resolver: zodResolver(signInSchema),
    defaultValues: { userName: "", password: "" },
  });

  const submit = handleSubmit(async (values) => {
    setFailure(null);
    try {
      const session = await actions.login(values);
      signIn(session, store);
      navigate("/dashboards");
    } catch (error) {
      setFailure(messageOf(error));
    }
  });

  return (
    <form
      noValidate
      onSubmit={submit}
      className="flex flex-col gap-5"
      aria-labelledby={`${ids}-title`}
    >
      <h1 id={`${ids}-title`} className="text-xl font-semibold tracking-tight text-white">
        Inicia sesión en Virelant
      </h1>

      {failure !== null && (
        <div
          role="alert"
          className="rounded-lg border border-red-500/30 bg-red-500/10 px-3.5 py-2.5 text-sm text-red-300"
        >
          {failure}
        </div>
      )}

      <div className="flex flex-col gap-1.5">
        <label htmlFor={`${ids}-user`} className="text-sm font-medium text-zinc-300">
          Nombre de usuario
        </label>
        <input
          id={`${ids}-user`}
          type="text"
          autoComplete="username"
          autoCapitalize="none"
          spellCheck={false}
          placeholder="@usuario"
          aria-invalid={errors.userName ? true : undefined}
          aria-describedby={errors.userName ? `${ids}-user-error` : undefined}
          className={inputClass}
          {...register("userName")}
        />
        {errors.userName && (
          <p id={`${ids}-user-error`} className="text-xs text-red-400">
            {errors.userName.message}
          </p>
        )}
      </div>

      <div className="flex flex-col gap-1.5">
        <label htmlFor={`${ids}-password`} className="text-sm font-medium text-zinc-300">
          Contraseña
        </label>
        <input
          id={`${ids}-password`}
          type="password"
          autoComplete="current-password"
          aria-invalid={errors.password ? true : undefined}
          aria-describedby={errors.password ? `${ids}-password-error` : undefined}
          className={inputClass}
          {...register("password")}
        />
        {errors.password && (
          <p id={`${ids}-password-error`} className="text-xs text-red-400">
            {errors.password.message}
          </p>
        )}
      </div>

      <button
        type="submit"
        disabled={isSubmitting}
        className="mt-1 inline-flex h-11 items-center justify-center rounded-lg bg-accent text-sm font-semibold text-black transition-colors hover:bg-accent-hover focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-accent disabled:cursor-wait disabled:bg-accent/60"
      >
        {isSubmitting ? "Iniciando sesión..." : "Enviar credenciales"}
      </button>
    </form>
  );
}

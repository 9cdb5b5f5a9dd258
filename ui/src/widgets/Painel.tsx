import type { ReactNode } from "react";

export function Painel({
  titulo,
  acao,
  largo,
  children,
}: {
  titulo?: ReactNode;
  acao?: ReactNode;
  largo?: boolean;
  children?: ReactNode;
}) {
  return (
    <section className={largo ? "painel largo" : "painel"}>
      {(titulo || acao) && (
        <header className="painel-cabecalho">
          {titulo && <h2>{titulo}</h2>}
          {acao}
        </header>
      )}
      {children}
    </section>
  );
}

import type { ReactNode } from "react";

import { AjudaDaMedida } from "./AjudaDaMedida";

export function LinhaDoLaudo({
  rotulo,
  valor,
  nota,
  destaque,
  medida,
}: {
  rotulo: ReactNode;
  valor: ReactNode;
  nota?: ReactNode;
  destaque?: boolean;
  medida?: string;
}) {
  return (
    <div className={destaque ? "linha-laudo destaque" : "linha-laudo"}>
      <span className="rotulo">
        {rotulo}
        {medida && <AjudaDaMedida medida={medida} />}
      </span>
      <span className="valor">{valor}</span>
      {nota && <span className="nota-linha">{nota}</span>}
    </div>
  );
}

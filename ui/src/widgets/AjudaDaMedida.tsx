import { useState } from "react";

import { useGlossario } from "../kit/page_caches";

// The key that opens and closes, from its field, the help of a measure
// beside a form's field.
export const TECLA_DA_AJUDA = "F1";

// The "?" beside a measure that explains it from the glossary. Beside a
// form's field (`doCampo`, with the balloon's state kept by the field) the
// button is out of the Tab order, so that Tab goes from field to field:
// the field's own key (F1) or the pointer opens it.
export function AjudaDaMedida({
  medida,
  doCampo,
}: {
  medida: string;
  doCampo?: { aberta: boolean; alternar: () => void };
}) {
  const glossario = useGlossario();
  const [propria, setPropria] = useState(false);
  const entrada = glossario?.get(medida);
  if (!entrada) return null;
  const aberta = doCampo ? doCampo.aberta : propria;
  const nome = `O que é ${entrada.title}`;
  return (
    <span className="ajuda-medida">
      <button
        type="button"
        className="botao-ajuda"
        title={doCampo ? `${nome} (${TECLA_DA_AJUDA} no campo)` : nome}
        aria-label={nome}
        aria-expanded={aberta}
        tabIndex={doCampo ? -1 : undefined}
        onClick={() => (doCampo ? doCampo.alternar() : setPropria((a) => !a))}
      >
        ?
      </button>
      {aberta && (
        <span className="balao-ajuda" role="note">
          <strong>{entrada.title}</strong>
          <span>{entrada.what}</span>
          <span>{entrada.reading}</span>
          {entrada.source && <small>{entrada.source}</small>}
        </span>
      )}
    </span>
  );
}

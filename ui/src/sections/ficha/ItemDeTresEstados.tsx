import { alternar } from "./ficha";

// Yes, no or not assessed: a second click on the marked word takes it back.
export function ItemDeTresEstados({
  rotulo,
  dica,
  valor,
  sim,
  nao,
  aoMudar,
}: {
  rotulo: string;
  dica?: string;
  valor: boolean | null;
  sim: string;
  nao: string;
  aoMudar: (valor: boolean | null) => void;
}) {
  return (
    <div className="tres-estados-item" title={dica}>
      <span>{rotulo}</span>
      <div className="abas-medidas" role="group" aria-label={rotulo}>
        <button
          type="button"
          className={valor === true ? "secundario ativa" : "secundario"}
          aria-pressed={valor === true}
          onClick={() => aoMudar(alternar(valor, true))}
        >
          {sim}
        </button>
        <button
          type="button"
          className={valor === false ? "secundario ativa" : "secundario"}
          aria-pressed={valor === false}
          onClick={() => aoMudar(alternar(valor, false))}
        >
          {nao}
        </button>
      </div>
    </div>
  );
}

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
        {(
          [
            [true, sim],
            [false, nao],
          ] as const
        ).map(([lado, palavra]) => (
          <button
            key={palavra}
            type="button"
            className={valor === lado ? "secundario ativa" : "secundario"}
            aria-pressed={valor === lado}
            onClick={() => aoMudar(alternar(valor, lado))}
          >
            {palavra}
          </button>
        ))}
      </div>
    </div>
  );
}

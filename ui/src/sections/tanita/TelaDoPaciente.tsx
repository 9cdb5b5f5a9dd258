import { formatarDia } from "../../kit/dates";
import { formatarNumero, valorOuTraco } from "../../kit/numbers";
import { decimaisDoMostrador, emPorCento, posicaoNaRegua } from "./drawing";
import { Pentagono } from "./Pentagono";
import { Silhueta } from "./Silhueta";
import type { DadosDoMostrador, Radar, RespostaDaTela } from "./types";

const conhecido = (v: number | null | undefined): v is number => v !== null && v !== undefined;

// One main value on its ruler, with the healthy band, the reference and the previous weighing.
export function Mostrador({ d }: { d: DadosDoMostrador }) {
  const casas = decimaisDoMostrador(d.unit);
  const naRegua = (x: number) => posicaoNaRegua(x, d.min, d.max);
  const temFaixa = conhecido(d.healthyLow) || conhecido(d.healthyHigh);
  const de = d.healthyLow ?? d.min;
  const ate = d.healthyHigh ?? d.max;
  const larguraDaFaixa = d.max === d.min ? 0 : Math.max(0, ((ate - de) / (d.max - d.min)) * 100);
  return (
    <figure className={`mostrador ${d.status}`}>
      <figcaption>{d.label}</figcaption>
      <div className="valor">
        {formatarNumero(d.value, casas)}
        {d.unit !== "" && <small>{`\u2009${d.unit}`}</small>}
      </div>
      <div className="regua">
        {temFaixa && (
          <span className="faixa-saudavel" style={{ left: naRegua(de), width: `${larguraDaFaixa.toFixed(1)}%` }} />
        )}
        {conhecido(d.reference) && <span className="marca-referencia" style={{ left: naRegua(d.reference) }} />}
        {conhecido(d.previousPosition) && (
          <span
            className="marcador-da-regua anterior"
            style={{ left: emPorCento(d.previousPosition) }}
            title={`Antes: ${formatarNumero(d.previous ?? 0, casas)} ${d.unit}`}
          />
        )}
        <span className="marcador-da-regua" style={{ left: emPorCento(d.position) }} />
      </div>
      {d.changeNote && <small className="mudanca">{d.changeNote}</small>}
      {d.note && <small>{d.note}</small>}
    </figure>
  );
}

// Fat and muscle per segment, and how far apart right and left are.
export function Distribuicao({ radar }: { radar: Radar }) {
  return (
    <div className="distribuicao">
      <Pentagono
        titulo="Gordura por segmento"
        pontas={radar.axes}
        posicao={(e) => e.fatPosition}
        antes={(e) => e.previousFatPosition}
        valor={(e) => valorOuTraco(e.fatPercent, "%")}
      />
      <Pentagono
        titulo="Músculo por segmento"
        pontas={radar.axes}
        posicao={(e) => e.musclePosition}
        antes={(e) => e.previousMusclePosition}
        valor={(e) => valorOuTraco(e.muscleKg, "kg")}
      />
      {radar.sides.length > 0 && (
        <ul className="lados">
          {radar.sides.map((l) => {
            const casas = decimaisDoMostrador(l.unit);
            const unidade = l.unit === "" ? "" : ` ${l.unit}`;
            return (
              <li key={l.key}>
                {l.label}{" "}
                {`${formatarNumero(l.right, casas)}${unidade} à direita · ${formatarNumero(l.left, casas)}${unidade} à esquerda`}
                <small className={conhecido(l.percent) && l.percent >= 3 ? "diferenca" : undefined}>{` ${l.note}`}</small>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

// The weighing as the patient sees it when the monitor is turned to her.
export function TelaDoPaciente({ tela, nome }: { tela: RespostaDaTela; nome: string }) {
  const titulo = nome.trim();
  return (
    <div className="tela-paciente">
      {titulo !== "" && <h1>{titulo}</h1>}
      {tela.earlier && (
        <p className="comparado-com">
          {`Comparado com a pesagem de ${formatarDia(tela.earlier.measuredAt.slice(0, 10))} (${tela.earlier.when}). A marca vazada na régua e o contorno tracejado mostram como era.`}
        </p>
      )}
      <div className="mostradores">
        {tela.dials.map((d) => (
          <Mostrador key={d.key} d={d} />
        ))}
      </div>
      {tela.body.length > 0 && <Silhueta partes={tela.body} legsToTrunk={tela.legsToTrunk} />}
      {tela.radar && <Distribuicao radar={tela.radar} />}
    </div>
  );
}
